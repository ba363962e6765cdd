// Every value the pages give a profile survives an export and an import: the check that
// refuses impossible imports never refuses what the program itself writes.
#include <gtest/gtest.h>

#include <QString>

#include "core/action_catalogue.h"
#include "core/k8_profile.h"
#include "core/k8_profile_check.h"
#include "core/k8_setting_ranges.h"
#include "device/device_k8.h"
#include "device/pages/k8_effect_menu.h"
#include "device/pages/k8_pages.h"
#include "tests/k8_pages/k8_pages_fixture.h"

namespace k8pages {
namespace {

// Profile 0 with the i-th combination of page values: over i = 0..129 every DPI index
// of every stage, every report rate, effect, speed, brightness, track-bar position,
// preset and catalogue entry comes up.
void SetPageValues(core::ProfileImage& p, int i) {
    core::SettingsBlock& s = p.settings;
    s.reportRate = ReportRateCodeAt(i % 4);
    s.dpiStage = static_cast<uint8_t>(i % core::kDpiStageCount);
    s.lightOn = static_cast<uint8_t>(i % 2);
    s.lightEffect = static_cast<uint8_t>((i % kK8EffectCount) |
                                         ((i / kK8EffectCount) % 2 ? core::kMultiColorFlag : 0));
    s.lightSpeed = static_cast<uint8_t>(i % (core::kK8MaxLightLevel + 1));
    s.lightBrightness = static_cast<uint8_t>((i / 4) % (core::kK8MaxLightLevel + 1));
    for (int k = 0; k < core::kDpiStageCount; ++k) {
        core::DpiStage& stage = s.dpiStages[static_cast<std::size_t>(k)];
        stage.enabled = static_cast<uint8_t>((i >> k) & 1);
        stage.dpiIndex = static_cast<uint8_t>((i + 26 * k) % (core::kK8MaxDpiIndex + 1));
        stage.color = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7};
    }
    s.comboKey = static_cast<uint8_t>(i % 2);
    core::PointerSettings& pointer = p.pointer;
    pointer.doubleClickTime = DoubleClickTimeAt(i % 11);
    pointer.cursorSpeed = CursorSpeedAt(i % 11 - 5);
    pointer.acceleration = static_cast<uint8_t>(i % 2);
    // The backlight page keeps the preset and the lighting colour together.
    const int preset = i % core::PointerSettings::kPresetCount;
    const auto bgr = static_cast<uint32_t>(pointer.colorPresets[static_cast<std::size_t>(preset)]);
    s.lightColor = {static_cast<uint8_t>(bgr), static_cast<uint8_t>(bgr >> 8),
                    static_cast<uint8_t>(bgr >> 16)};
    pointer.colorPreset =
        (s.lightEffect & core::kMultiColorFlag) ? core::PointerSettings::kMultiColorPreset : preset;
    for (int k = 0; k < core::kK8KeyCount; ++k) {
        core::MacroRecord& r = p.records[static_cast<std::size_t>(k)];
        r.assignment = core::ActionEntry((i + 5 * k) % static_cast<int>(core::kActionCount));
    }
    // A recorded macro of the full length that repeats until pressed again.
    core::MacroRecord& macro = p.records[static_cast<std::size_t>(i % core::kK8KeyCount)];
    macro = core::MacroRecord::New();
    macro.SetName(u"long one");
    macro.assignment.eventCount = core::ButtonAssignment::kMaxEvents;
    for (std::size_t e = 0; e < core::ButtonAssignment::kMaxEvents; ++e)
        macro.assignment.events[e] = static_cast<core::MacroEvent>(e % 2 ? 0xC00A : 0x0004);
    macro.assignment.type |= core::kToggleRepeatFlag;
    core::SetText(p.name, u"Every value");
    core::SetText(p.launchPaths[3], u"/usr/bin/true");
    // Apply seals the blocks; an export of unapplied edits carries them as they were.
    if (i % 2 == 0)
        p.PrepareForDevice();
}

TEST(ProfileRoundTrip, EveryPageValueExportsAndImportsBack) {
    PagesRig rig;
    TClassDeviceK8& device = rig.Device();
    device.LoadProfiles(-1);
    const QString file = QString::fromStdString((rig.Rig().ConfigDir() / "all.K8").string());
    for (int i = 0; i <= core::kK8MaxDpiIndex; ++i) {
        SCOPED_TRACE(i);
        SetPageValues(device.Profile(0), i);
        ASSERT_TRUE(device.TransferProfile(false, 0, file));
        const auto why = core::ImpossibleProfileValue(device.Profile(0));
        ASSERT_TRUE(device.TransferProfile(true, 1, file)) << why.value_or("");
        EXPECT_TRUE(device.Profile(1).Encode() == device.Profile(0).Encode());
    }
}

}  // namespace
}  // namespace k8pages
