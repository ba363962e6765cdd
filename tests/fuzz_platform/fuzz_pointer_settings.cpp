// Any bytes as what the desktop's settings tools print (gsettings values, kreadconfig's
// kcminputrc and kdeglobals values): a speed is on the 1..20 scale, a double-click time
// is an int, nothing is undefined on the way (numbers past an int, "nan", "inf"), and the
// values the program writes read back as what was written.
#include <QString>
#include <cstdlib>

#include "platform/system/pointer_settings_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
            .trimmed();
    for (const QString& t :
         {text, QStringLiteral("int32 ") + text, QStringLiteral("uint32 ") + text}) {
        if (const auto speed = plat::PointerSpeedOfSetting(t); speed && (*speed < 1 || *speed > 20))
            std::abort();
        plat::DoubleClickTimeOfSetting(t);
        plat::GnomeAccelerationOfSetting(t);
        plat::KdeAccelerationOfSetting(t);
    }
    // What SetSpeed and SetDoubleClickTime write, for a value taken from the input.
    const int speed = size > 0 ? 1 + data[0] % 20 : 10;
    if (plat::PointerSpeedOfSetting(QString::number((speed - 10) / 10.0, 'f', 2)) != speed)
        std::abort();
    const int ms = size > 1 ? 100 * data[1] : 500;
    if (plat::DoubleClickTimeOfSetting(QStringLiteral("uint32 ") + QString::number(ms)) != ms ||
        plat::DoubleClickTimeOfSetting(QString::number(ms)) != ms)
        std::abort();
    if (plat::GnomeAccelerationOfSetting(QStringLiteral("'flat'")) != false ||
        plat::KdeAccelerationOfSetting(QStringLiteral("true")) != false)
        std::abort();
    return 0;
}
