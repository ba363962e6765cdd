/*
 * Turns the text and links of sysfs into values the hidraw bus can use, and words the message for
 * a node that cannot be opened. The parsers work on strings alone and return an empty optional for
 * malformed input. ReadTestRootHidraw does by file access what libudev does for the real system:
 * it follows the class links, climbs to the HID and USB parents and reads their attributes through
 * ReadSysfsFile.
 */
#include "platform/hid/hidraw_sysfs.h"

#include <linux/hid.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>

namespace plat {

std::optional<HidUevent> ParseHidUevent(const QString& text) {
    std::optional<HidUevent> result;
    QString name;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString l = line.trimmed();
        if (l.startsWith(QLatin1String("HID_ID="))) {
            const QStringList parts = l.mid(7).split(QLatin1Char(':'));
            // "HID_ID=0003:00001234:00005678" gives bus 3, vendor 0x1234 and product 0x5678.
            // Another number of parts makes the whole text invalid.
            if (parts.size() != 3)
                return std::nullopt;
            bool ok[3] = {};
            const uint32_t bus = parts[0].toUInt(&ok[0], 16);
            const uint32_t vid = parts[1].toUInt(&ok[1], 16);
            const uint32_t pid = parts[2].toUInt(&ok[2], 16);
            // The vendor and product fields are wide enough for 32 bits. A value such as 00010000
            // is refused, since cutting it to 16 bits would give id 0.
            if (!ok[0] || !ok[1] || !ok[2] || bus > 0xFFFF || vid > 0xFFFF || pid > 0xFFFF) {
                return std::nullopt;
            }
            result = HidUevent{static_cast<uint16_t>(bus),
                               static_cast<uint16_t>(vid),
                               static_cast<uint16_t>(pid),
                               {}};
        } else if (l.startsWith(QLatin1String("HID_NAME="))) {
            name = l.mid(9);
        }
    }
    // The name is kept aside until here because its line may come before or after HID_ID. Without
    // HID_ID it is dropped.
    if (result)
        result->name = name;
    return result;
}

std::optional<uint16_t> ParseBcdDevice(const QString& text) {
    const QString t = text.trimmed();
    // sysfs ends the value with a newline, so "0110\n" is trimmed and gives 0x0110. At most four
    // hex digits always fit the 16-bit result.
    if (t.isEmpty() || t.size() > 4)
        return std::nullopt;
    bool ok = false;
    const uint32_t v = t.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return static_cast<uint16_t>(v);
}

uint32_t MakeBusAddress(unsigned busnum, unsigned devnum) {
    // Bus 1, device 5 gives 0x00010005. Both halves are masked so that a large device number
    // cannot spill into the bus half.
    return (static_cast<uint32_t>(busnum & 0xFFFF) << 16) | (devnum & 0xFFFF);
}

QString HidrawOpenErrorText(const QString& node, int error, const UdevRule& rule) {
    if (error == EACCES || error == EPERM) {
        const QString reload =
            QStringLiteral("\"sudo udevadm control --reload && sudo udevadm trigger\"");
        const QString path = QString::fromStdString(rule.path.string());
        // The rule has three states: installed, found elsewhere and in need of copying, or not
        // found, where the message gives just its file name.
        if (rule.installed)
            return QStringLiteral(
                       "No permission to open %1, although the udev rule %2 is installed. Plug "
                       "the mouse in again; if that does not help, run %3 or log in again at "
                       "the seat.")
                .arg(node, path, reload);
        if (!rule.path.empty())
            return QStringLiteral(
                       "No permission to open %1. Copy the udev rule %2 (it gives the user at "
                       "the seat access to the mouse) into /etc/udev/rules.d, then run %3 and "
                       "plug the mouse in again.")
                .arg(node, path, reload);
        return QStringLiteral(
                   "No permission to open %1. Install harrow800's udev rule %2 (it gives the "
                   "user at the seat access to the mouse) into /etc/udev/rules.d, then run %3 "
                   "and plug the mouse in again.")
            .arg(node, QString::fromLatin1(kUdevRuleName), reload);
    }
    return QStringLiteral("Cannot open %1: %2").arg(node, QString::fromLocal8Bit(strerror(error)));
}

std::vector<uint8_t> ReadSysfsFile(const QString& path, qint64 limit) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One byte more than the limit is asked for, so a longer file shows itself. With a limit of
    // 4096, a result of 4097 bytes is given up as a whole, not handed on cut short.
    const QByteArray bytes = f.read(limit + 1);
    if (bytes.size() > limit)
        return {};
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

namespace {

QString Text(const QString& path) {
    const auto bytes = ReadSysfsFile(path, 4096);
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
}

// The kernel marks a folder's subsystem by a link, so a target ending in "/bus/hid" gives "hid". A
// folder without the link gives an empty string.
QString Subsystem(const QString& folder) {
    return QFileInfo(QFileInfo(folder + QStringLiteral("/subsystem")).symLinkTarget()).fileName();
}

QString UeventValue(const QString& uevent, const QString& key) {
    for (const QString& line : uevent.split(QLatin1Char('\n'))) {
        // The equals sign is part of the match, so that asking for DEV does not find DEVNAME.
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

}  // namespace

std::vector<HidrawSysfsEntry> ReadTestRootHidraw(const QString& root) {
    std::vector<HidrawSysfsEntry> entries;
    const QString sys = QDir::cleanPath(root + QStringLiteral("/sys"));
    const QDir cls(sys + QStringLiteral("/class/hidraw"));
    for (const QString& name : cls.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        HidrawSysfsEntry e;
        // The class folder holds links. The resolved path is the device's own folder, whose parent
        // folders are its parent devices; it is empty for a dangling link.
        e.syspath = QFileInfo(cls.filePath(name)).canonicalFilePath();
        if (e.syspath.isEmpty())
            continue;
        QString devname =
            UeventValue(Text(e.syspath + QStringLiteral("/uevent")), QStringLiteral("DEVNAME"));
        // A name with ".." could lead out of the root's dev folder, so the folder's own name is
        // used instead, as it is when DEVNAME is missing.
        if (devname.isEmpty() || devname.contains(QLatin1String("..")))
            devname = name;
        e.devnode = QDir::cleanPath(root + QStringLiteral("/dev/") + devname);
        if (!QFileInfo::exists(e.devnode))
            continue;
        QString hid, usb;
        // Climbs from the node's parent until it leaves the sys folder. The first match on the way
        // up stays, so the nearest HID and USB parents win.
        for (QString at = QFileInfo(e.syspath).path(); at.startsWith(sys + QLatin1Char('/'));
             at = QFileInfo(at).path()) {
            const QString subsystem = Subsystem(at);
            if (hid.isEmpty() && subsystem == QLatin1String("hid"))
                hid = at;
            // USB interfaces belong to the usb subsystem as well; DEVTYPE picks out the device
            // itself, which carries bcdDevice, busnum and devnum.
            if (usb.isEmpty() && subsystem == QLatin1String("usb") &&
                UeventValue(Text(at + QStringLiteral("/uevent")), QStringLiteral("DEVTYPE")) ==
                    QLatin1String("usb_device"))
                usb = at;
        }
        if (hid.isEmpty())
            continue;
        e.hidUevent = Text(hid + QStringLiteral("/uevent"));
        e.reportDescriptor =
            ReadSysfsFile(hid + QStringLiteral("/report_descriptor"), HID_MAX_DESCRIPTOR_SIZE);
        if (!usb.isEmpty()) {
            e.bcdDevice = Text(usb + QStringLiteral("/bcdDevice"));
            e.busnum = Text(usb + QStringLiteral("/busnum")).trimmed();
            e.devnum = Text(usb + QStringLiteral("/devnum")).trimmed();
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace plat
