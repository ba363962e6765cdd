#pragma once
// The desktop's answers about pointer settings (gsettings values, kreadconfig output),
// read without running anything.
#include <QString>
#include <optional>

namespace plat {

// A number as gsettings prints it ("0.25", "int32 400", "uint32 400") or as kreadconfig
// does; empty when the text is no number.
std::optional<double> SettingNumber(const std::optional<QString>& text);

// The desktop's -1..1 pointer speed on the 1..20 scale whose middle (10) is neutral.
std::optional<int> PointerSpeedOfSetting(const std::optional<QString>& text);

// A double-click time in milliseconds (a fraction dropped); empty when it is not a
// finite number an int holds.
std::optional<int> DoubleClickTimeOfSetting(const std::optional<QString>& text);

// Acceleration from GNOME's accel-profile ("'flat'" is off) and from KDE's
// XLbInptAccelProfileFlat ("true" is off).
std::optional<bool> GnomeAccelerationOfSetting(const std::optional<QString>& text);
std::optional<bool> KdeAccelerationOfSetting(const std::optional<QString>& text);

}  // namespace plat
