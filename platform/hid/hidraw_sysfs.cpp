#include "platform/hid/hidraw_sysfs.h"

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
            if (parts.size() != 3)
                return std::nullopt;
            bool ok[3] = {};
            const uint32_t bus = parts[0].toUInt(&ok[0], 16);
            const uint32_t vid = parts[1].toUInt(&ok[1], 16);
            const uint32_t pid = parts[2].toUInt(&ok[2], 16);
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
    if (result)
        result->name = name;
    return result;
}

std::optional<uint16_t> ParseBcdDevice(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 4)
        return std::nullopt;
    bool ok = false;
    const uint32_t v = t.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return static_cast<uint16_t>(v);
}

uint32_t MakeBusAddress(unsigned busnum, unsigned devnum) {
    return (static_cast<uint32_t>(busnum & 0xFFFF) << 16) | (devnum & 0xFFFF);
}

QString HidrawOpenErrorText(const QString& node, int error) {
    if (error == EACCES || error == EPERM) {
        return QStringLiteral(
                   "No permission to open %1. Install harrow800's udev rule "
                   "70-harrow800.rules (it gives the logged-in user access to the mouse; "
                   "found in share/harrow800/udev) into /etc/udev/rules.d, then run "
                   "\"sudo udevadm control --reload && sudo udevadm trigger\" and plug the "
                   "mouse in again.")
            .arg(node);
    }
    return QStringLiteral("Cannot open %1: %2").arg(node, QString::fromLocal8Bit(strerror(error)));
}

}  // namespace plat
