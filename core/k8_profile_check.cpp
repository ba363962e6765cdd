/*
 * Walks a decoded profile field by field and returns the first value out of range as a short
 * phrase, or nothing when all pass. Settings go first, then each key block, then the button
 * records, and the pointer settings last, so a profile with several bad values names just the
 * earliest in that order. The image is only read, never corrected. Its own file checksum is not
 * compared here; FromFileBytes does that.
 */
#include "core/k8_profile_check.h"

#include <string_view>

#include "core/k8_light_effects.h"
#include "core/k8_setting_ranges.h"

namespace core {

namespace {

// Every phrase with a number comes out as "what: value", for example "cursor speed: 0".
std::string Value(std::string_view what, long long value) {
    return std::string(what) + ": " + std::to_string(value);
}

// The types the program builds and the mouse runs; bits 4..6 are never set.
bool KnownType(uint8_t type) {
    // Must come before the switch, which masks these bits off: 0x10 plus a known low nibble would
    // otherwise pass. Bit 7 is ignored by both tests, so 0x81 and 0x01 get the same answer.
    if ((type & 0x70) != 0)
        return false;
    switch (type & 0x0F) {
        case kAssignMouse:
        case kAssignMouseRepeat:
        case kAssignShortcut:
        case kAssignKeyRepeat:
        case kAssignConsumer:
        case kAssignEditKeys:
        case kAssignWindowsKeys:
        case kAssignMacro:
        case kAssignDeviceFunction:
            return true;
        default:
            return false;
    }
}

// The caller passes the place in `at`, so one test serves both key block layers and button
// records. Only the type and the count are judged, not the events themselves. A count equal to
// kMaxEvents is a full list and passes.
std::optional<std::string> ImpossibleAssignment(const ButtonAssignment& a, const std::string& at) {
    if (!KnownType(a.type))
        return Value(at + " type", a.type);
    if (a.eventCount > ButtonAssignment::kMaxEvents)
        return Value(at + " event count", a.eventCount);
    return std::nullopt;
}

std::optional<std::string> ImpossibleSettings(const SettingsBlock& s) {
    if (!SettingsBlock::IsReportRateCode(s.reportRate))
        return Value("report rate code", s.reportRate);
    // Stages count from 0 here, so 0..4 pass and 5 is reported as 5, while the per-stage phrases
    // below count from 1.
    if (s.dpiStage >= kDpiStageCount)
        return Value("current DPI stage", s.dpiStage);
    if (s.lightOn > 1)
        return Value("lighting on", s.lightOn);
    // The multi-colour bit is taken off before the comparison and is accepted with any effect:
    // 0x86 is effect 6 and passes, 0x87 is effect 7 and is refused. The phrase shows the number
    // without the bit.
    if ((s.lightEffect & ~kMultiColorFlag) >= kK8EffectCount)
        return Value("lighting effect", s.lightEffect & ~kMultiColorFlag);
    if (s.lightSpeed > kK8MaxLightLevel)
        return Value("lighting speed", s.lightSpeed);
    if (s.lightBrightness > kK8MaxLightLevel)
        return Value("brightness", s.lightBrightness);
    // Disabled stages are checked as well, since a stage can be switched on later with the index
    // it holds.
    for (int k = 0; k < kDpiStageCount; ++k) {
        const DpiStage& stage = s.dpiStages[static_cast<std::size_t>(k)];
        const std::string at = "DPI stage " + std::to_string(k + 1);
        if (stage.enabled > 1)
            return Value(at + " enabled", stage.enabled);
        // The highest index is 26000 / 200 - 1 = 129, which stands for 26000 DPI; 130 would be
        // 26200 and is refused.
        if (stage.dpiIndex > kK8MaxDpiIndex)
            return Value(at + " index", stage.dpiIndex);
    }
    if (s.comboKey > 1)
        return Value("compound key", s.comboKey);
    return std::nullopt;
}

std::optional<std::string> ImpossiblePointer(const PointerSettings& p) {
    // The field is signed, so both ends are tested. A PointerSettings left at its initial zeros
    // fails here, because 0 lies below the range.
    if (p.cursorSpeed < 1 || p.cursorSpeed > 20)
        return Value("cursor speed", p.cursorSpeed);
    if (p.acceleration > 1)
        return Value("acceleration", p.acceleration);
    if (p.doubleClickTime < 200 || p.doubleClickTime > 900)
        return Value("double-click time", p.doubleClickTime);
    // 8 is allowed although the presets end at index 7: it means multi-colour and must not be used
    // as an index into colorPresets.
    if (p.colorPreset < 0 || p.colorPreset > PointerSettings::kMultiColorPreset)
        return Value("colour preset", p.colorPreset);
    return std::nullopt;
}

}  // namespace

// Each helper returns an empty optional when its part passes, so the first phrase found ends the
// walk.
std::optional<std::string> ImpossibleProfileValue(const ProfileImage& image) {
    if (auto why = ImpossibleSettings(image.settings))
        return why;
    for (int k = 0; k < kK8ButtonCount; ++k) {
        const KeyBlock& block = image.keyArea[static_cast<std::size_t>(k)];
        const std::string at = "key block " + std::to_string(k + 1);
        // A block whose bytes do not match its checksum is refused before its layers are looked
        // at.
        if (!block.ChecksumOk())
            return at + ": checksum";
        for (int l = 0; l < kK8LayerCount; ++l) {
            if (auto why = ImpossibleAssignment(block.layers[static_cast<std::size_t>(l)],
                                                at + " layer " + std::to_string(l + 1)))
                return why;
        }
    }
    // The key blocks are rebuilt from the records before a write.
    for (int k = 0; k < kK8KeyCount; ++k) {
        // PrepareForDevice copies these over the key blocks, so a bad record would reach the mouse
        // even if every stored block passed above. "button record 9" is k = 8, button 0 in layer
        // 1.
        if (auto why = ImpossibleAssignment(image.records[static_cast<std::size_t>(k)].assignment,
                                            "button record " + std::to_string(k + 1)))
            return why;
    }
    return ImpossiblePointer(image.pointer);
}

}  // namespace core
