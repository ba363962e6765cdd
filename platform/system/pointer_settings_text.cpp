#include "platform/system/pointer_settings_text.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace plat {

std::optional<double> SettingNumber(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    QString t = *text;
    if (t.startsWith("int32 ") || t.startsWith("uint32 "))
        t = t.section(' ', 1);
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<int> PointerSpeedOfSetting(const std::optional<QString>& text) {
    const auto v = SettingNumber(text);
    // "nan" and "inf" read as numbers; a value past the ends is the end.
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    const double speed = std::clamp(*v, -1.0, 1.0);
    return std::clamp(static_cast<int>(std::lround(speed * 10 + 10)), 1, 20);
}

std::optional<int> DoubleClickTimeOfSetting(const std::optional<QString>& text) {
    const auto v = SettingNumber(text);
    // Beyond an int the conversion would be undefined.
    if (!v || !std::isfinite(*v) || *v <= static_cast<double>(INT_MIN) - 1 ||
        *v >= static_cast<double>(INT_MAX) + 1)
        return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<bool> GnomeAccelerationOfSetting(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return !text->contains("flat");
}

std::optional<bool> KdeAccelerationOfSetting(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return text->compare("true", Qt::CaseInsensitive) != 0;
}

}  // namespace plat
