/*
 * Parses text attributes of a HID device and its USB parent into numbers, and words the message
 * for a failed open. The functions share no state and depend on no call order; malformed input
 * gives an empty optional, never a partly filled result.
 */
#include "platform/hid/hidraw_sysfs.h"

#include <QStringList>
#include <cerrno>
#include <cstring>

namespace plat {

// "HID_ID=0003:00001234:0000ABCD" gives bus 3, vendorId 0x1234 and productId 0xABCD. Lines with
// other keys are skipped.
std::optional<HidUevent> ParseHidUevent(const QString& text) {
    std::optional<HidUevent> result;
    QString name;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString l = line.trimmed();
        if (l.startsWith(QLatin1String("HID_ID="))) {
            const QStringList parts = l.mid(7).split(QLatin1Char(':'));
            if (parts.size() != 3)
                return std::nullopt;
            bool ok[3] = {};
            const uint32_t bus = parts[0].toUInt(&ok[0], 16);
            const uint32_t vid = parts[1].toUInt(&ok[1], 16);
            const uint32_t pid = parts[2].toUInt(&ok[2], 16);
            // The fields may carry eight digits while HidUevent keeps 16 bits, so 00012345 is
            // rejected here rather than cut to 0x2345.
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
    // The name is kept apart until now because HID_NAME may come before HID_ID, whose branch
    // overwrites the whole result with an empty name.
    if (result)
        result->name = name;
    return result;
}

std::optional<uint16_t> ParseBcdDevice(const QString& text) {
    const QString t = text.trimmed();
    // Four hex digits cannot exceed 0xFFFF, so the cast below loses nothing: "0110\n" gives
    // 0x0110.
    if (t.isEmpty() || t.size() > 4)
        return std::nullopt;
    bool ok = false;
    const uint32_t v = t.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return static_cast<uint16_t>(v);
}

// Bus 1, device 5 gives 0x00010005; each half is masked so that neither spills into the other.
uint32_t MakeBusAddress(unsigned busnum, unsigned devnum) {
    return (static_cast<uint32_t>(busnum & 0xFFFF) << 16) | (devnum & 0xFFFF);
}

QString HidrawOpenErrorText(const QString& node, int error, const UdevRule& rule) {
    if (error == EACCES || error == EPERM) {
        const QString reload =
            QStringLiteral("\"sudo udevadm control --reload && sudo udevadm trigger\"");
        const QString path = QString::fromStdString(rule.path.string());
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
    // One arg() call with both strings replaces the markers in a single pass, so a "%2" inside the
    // node's name stays as it is.
    return QStringLiteral("Cannot open %1: %2").arg(node, QString::fromLocal8Bit(strerror(error)));
}

}  // namespace plat
