// The four K8 pages on the generated skins over the simulated mouse: setup, clicks,
// refreshes, previews, the effect menu, the colour picker and the left-click rule.
#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTimer>

#include "components/CenterEdit.h"
#include "controls/button_config_menu.h"
#include "controls/hint_window.h"
#include "controls/host_controls.h"
#include "core/k8_profile.h"
#include "core/language_rows.h"
#include "device/pages/k8_effect_menu.h"
#include "k8_pages_fixture.h"
#include "platform/widgets/color_field.h"
#include "platform/widgets/hue_bar.h"
#include "skin/skin_surface.h"
#include "tests/support/menu_picker.h"
#include "tests/support/session_layout.h"
#include "tests/support/wait_for.h"

using k8pages::PagesRig;

namespace {

// Most tests use the result without checking it, so a name given here has to match the control's
// name in the skin exactly.
TSkinButton* Ctl(TSkin* page, const char* name) {
    return FindControl(page, QLatin1String(name));
}

// Counts the feature reports with id 32 over the whole log. The tests here do not empty the log,
// so they take the count before an action and compare the difference afterwards.
int PreviewReports(k8test::Rig& rig) {
    int n = 0;
    for (const auto& t : rig.Log()) {
        if (t.kind == k8test::Transfer::SetFeature && t.Id() == 32)
            ++n;
    }
    return n;
}

// The double-click values fit 200 + 70 * position: position 3 gives 410 and 10 gives 900. Going
// back, 950 lies above the last step and still gives 10. Cursor speed fits 10 + 2 * position at 0
// and 5, but at -5 that would be 0, and the expected speed there is 1. Report-rate code 3 belongs
// to no position and falls back to position 0, whose code is 8.
TEST(PointerMapping, TrackPositionsAndBack) {
    EXPECT_EQ(DoubleClickTimeAt(3), 410);
    EXPECT_EQ(DoubleClickTimeAt(0), 200);
    EXPECT_EQ(DoubleClickTimeAt(10), 900);
    EXPECT_EQ(ClickTrackPosition(550), 5);
    EXPECT_EQ(ClickTrackPosition(200), 0);
    EXPECT_EQ(ClickTrackPosition(950), 10);
    EXPECT_EQ(CursorSpeedAt(-5), 1);
    EXPECT_EQ(CursorSpeedAt(5), 20);
    EXPECT_EQ(CursorSpeedAt(0), 10);
    EXPECT_EQ(CursorSpeedPosition(3), -3);
    EXPECT_EQ(CursorSpeedPosition(1), -5);
    EXPECT_EQ(CursorSpeedPosition(20), 5);
    EXPECT_EQ(ReportRatePosition(1), 3);
    EXPECT_EQ(ReportRatePosition(3), 0);
    EXPECT_EQ(ReportRateCodeAt(0), 8);
}

// A mask of 15 has bits 0 to 3 set, one for each of the four pages.
TEST(K8Pages, AllFourPagesAreBuilt) {
    PagesRig rig;
    EXPECT_EQ(rig.mask, 15);
    EXPECT_EQ(rig.Device().currentPage, kK8PageAssignment);
    EXPECT_EQ(Ctl(rig.Page(kK8PageDpi), "Page Caption")->Caption, QStringLiteral("DPI"));
    EXPECT_EQ(Ctl(rig.Page(kK8PageAssignment), "Page Caption")->Caption,
              GetLanguageText(core::kRowKeySetting));
    EXPECT_EQ(Ctl(rig.Page(kK8PageDpi), "DPI3 Mode")->Caption,
              GetLanguageText(core::kRowDpi) + "3");
    EXPECT_EQ(Ctl(rig.Page(kK8PageDpi), "DPI Range Caption")->Caption,
              QStringLiteral("DPI = (200 ~ 26000) / 200"));
    // The digits in a control's name are not the number it shows: Btn4-Num reads 5 and ExtBtn5
    // reads 4.
    EXPECT_EQ(Ctl(rig.Page(kK8PageAssignment), "Btn4-Num")->Caption, QStringLiteral("5"));
    EXPECT_EQ(Ctl(rig.Page(kK8PageAssignment), "ExtBtn5")->Caption, QStringLiteral("4"));
    EXPECT_TRUE(rig.Pages().HasLedControls(kK8PageBacklight));
}

// A second K8Pages over the same device is given a folder that does not exist. The answer must be
// 0, which sets no page's bit, rather than a crash on a page that was not loaded.
TEST(K8Pages, MissingSkinFailsTheBuild) {
    PagesRig rig;
    K8Pages other(rig.Device());
    EXPECT_EQ(other.CreatePages(QStringLiteral("/nonexistent"), &rig.Owner(), 0, 0), 0);
}

// The rate in a control's name is only a label for its place: the 125 control shows 1000 and the
// 1000 control shows 8000. Code 1 sits at track position 3 and checks the 1000 control, while code
// 8 sits at position 0 and checks the 125 control.
TEST(K8Pages, ReportRateCaptionSelectsItsCode) {
    PagesRig rig;
    rig.Settings().reportRate = 1;
    rig.Pages().RefreshPerformancePage();
    TSkin* p = rig.Page(kK8PagePerformance);
    EXPECT_EQ(Ctl(p, "Report Rate TrackBar")->TrackPosition, 3);
    EXPECT_TRUE(Ctl(p, "Report Rate 1000 Caption")->Checked);
    EXPECT_EQ(Ctl(p, "Report Rate 125 Caption")->Caption, QStringLiteral("1000"));
    EXPECT_EQ(Ctl(p, "Report Rate 1000 Caption")->Caption, QStringLiteral("8000"));

    rig.ClickControl(kK8PagePerformance, "Report Rate 125 Caption");
    EXPECT_EQ(rig.Settings().reportRate, 8);
    EXPECT_EQ(Ctl(p, "Report Rate TrackBar")->TrackPosition, 0);
    EXPECT_TRUE(Ctl(p, "Report Rate 125 Caption")->Checked);
    EXPECT_FALSE(Ctl(p, "Report Rate 1000 Caption")->Checked);

    // A track-bar move is given in two steps, first the position and then the click on the bar.
    // Position 2 stands for code 2, which checks the 500 control.
    SetTrackBarPosition(p, QStringLiteral("Report Rate TrackBar"), 2);
    Click(p, QStringLiteral("Report Rate TrackBar"));
    EXPECT_EQ(rig.Settings().reportRate, 2);
    EXPECT_TRUE(Ctl(p, "Report Rate 500 Caption")->Checked);
}

// Double-click time, cursor speed and acceleration are kept in PointerSettings, not in the
// SettingsBlock, and changing them must not start the preview timer.
TEST(K8Pages, PointerControlsChangeTheProfileWithoutPreview) {
    PagesRig rig;
    TSkin* p = rig.Page(kK8PagePerformance);
    const int before = PreviewReports(rig.Rig());
    SetTrackBarPosition(p, QStringLiteral("Click TrackBar"), 3);
    Click(p, QStringLiteral("Click TrackBar"));
    EXPECT_EQ(rig.Pointer().doubleClickTime, 410);
    SetTrackBarPosition(p, QStringLiteral("Cursor Speed TrackBar"), -5);
    Click(p, QStringLiteral("Cursor Speed TrackBar"));
    EXPECT_EQ(rig.Pointer().cursorSpeed, 1);
    const bool acc = rig.Pointer().acceleration != 0;
    rig.ClickControl(kK8PagePerformance, "Cursor Acceleration");
    EXPECT_EQ(rig.Pointer().acceleration != 0, !acc);
    EXPECT_FALSE(rig.Device().PreviewTimer()->isActive());

    // The values are written straight into the profile, so only the refresh can bring them to the
    // track bars: 550 goes to position 5 and speed 3 to position -3.
    rig.Pointer().doubleClickTime = 550;
    rig.Pointer().cursorSpeed = 3;
    rig.Pages().RefreshPointerControls();
    EXPECT_EQ(Ctl(p, "Click TrackBar")->TrackPosition, 5);
    EXPECT_EQ(Ctl(p, "Cursor Speed TrackBar")->TrackPosition, -3);
    // Any preview still pending has been sent after this wait, so the unchanged count also covers
    // one that would come late.
    ASSERT_TRUE(rig.WaitForPreview());
    EXPECT_EQ(PreviewReports(rig.Rig()), before);
}

// Changing the DPI of a stage that is not in use leaves the preview alone, whereas choosing
// another stage starts it.
TEST(K8Pages, DpiEditsChangeTheStageAndPreviewOnce) {
    PagesRig rig;
    TSkin* p = rig.Page(kK8PageDpi);
    rig.Settings().dpiStage = 0;
    rig.Pages().RefreshDpiPage();

    // Control names count the stages from 1 and the array from 0, so DPI2 is dpiStages[1]. Index 9
    // shows as (9 + 1) * 200 = 2000. Edit, spin box and track bar must all follow, and since stage
    // 0 is the current one, no preview is due.
    SetTrackBarPosition(p, QStringLiteral("DPI2 TrackBar"), 9);
    Click(p, QStringLiteral("DPI2 TrackBar"));
    EXPECT_EQ(rig.Settings().dpiStages[1].dpiIndex, 9);
    EXPECT_EQ(Ctl(p, "DPI2 Edit")->Caption, QStringLiteral("2000"));
    EXPECT_EQ(Ctl(p, "DPI2 UDBox")->SpinValue, 9);
    EXPECT_FALSE(rig.Device().PreviewTimer()->isActive());

    // Both the Mode and the Edit control of a stage select it. The two selections fall within one
    // delay, so the mouse gets a single report.
    const int before = PreviewReports(rig.Rig());
    rig.ClickControl(kK8PageDpi, "DPI3 Mode");
    EXPECT_EQ(rig.Settings().dpiStage, 2);
    EXPECT_TRUE(Ctl(p, "DPI3 Edit")->Checked);
    EXPECT_TRUE(rig.Device().PreviewTimer()->isActive());
    rig.ClickControl(kK8PageDpi, "DPI2 Edit");
    EXPECT_EQ(rig.Settings().dpiStage, 1);
    ASSERT_TRUE(rig.WaitForPreview());
    EXPECT_EQ(PreviewReports(rig.Rig()), before + 1);
}

// The stage in use cannot be switched off, so its Enable box is disabled while the stage is
// current.
TEST(K8Pages, EnableBoxOfTheCurrentStageChangesNothing) {
    PagesRig rig;
    TSkin* p = rig.Page(kK8PageDpi);
    rig.Settings().dpiStage = 1;
    rig.Settings().dpiStages[3].enabled = 1;
    rig.Pages().RefreshDpiPage();
    EXPECT_FALSE(Ctl(p, "DPI2 Enable")->Enabled);
    // Comparing the whole settings block shows a change in any setting, not just in the enabled
    // flag.
    const auto before = rig.Settings();
    Click(p, QStringLiteral("DPI2 Enable"));
    EXPECT_EQ(rig.Settings(), before);

    // Stage index 3 is enabled but not current, so its box works. Switching the stage off also
    // disables its Mode control and its track bar.
    rig.ClickControl(kK8PageDpi, "DPI4 Enable");
    EXPECT_EQ(rig.Settings().dpiStages[3].enabled, 0);
    EXPECT_FALSE(Ctl(p, "DPI4 Mode")->Enabled);
    EXPECT_FALSE(Ctl(p, "DPI4 TrackBar")->Enabled);
}

TEST(K8Pages, BrightnessRestartsThePreviewDelay) {
    PagesRig rig;
    TSkin* p = rig.Page(kK8PageBacklight);
    const int before = PreviewReports(rig.Rig());
    // Moves 80 ms apart, together longer than the delay: each one starts it again.
    QTimer* delay = rig.Device().PreviewTimer();
    for (int pos : {0, 1, 2}) {
        SetTrackBarPosition(p, QStringLiteral("Light Bright TrackBar"), pos);
        Click(p, QStringLiteral("Light Bright TrackBar"));
        ASSERT_TRUE(delay->isActive());
        // The previous round waited until at least 80 ms of the delay had passed. A remaining time
        // above interval - 80 therefore shows that this move started the timer afresh.
        EXPECT_GT(delay->remainingTime(), delay->interval() - 80);
        ASSERT_TRUE(
            testsupport::WaitFor([&] { return delay->remainingTime() <= delay->interval() - 80; }));
    }
    EXPECT_EQ(rig.Settings().lightBrightness, 2);
    // The three moves together took longer than one delay, and still nothing was sent, because
    // each restart pushed the report back.
    EXPECT_EQ(PreviewReports(rig.Rig()), before);
    ASSERT_TRUE(rig.WaitForPreview());
    EXPECT_EQ(PreviewReports(rig.Rig()), before + 1);
    const auto& last = rig.Rig().Log();
    // Searches from the end, because the log also holds other transfers and the last report with
    // id 32 carries the final brightness.
    for (auto it = last.rbegin(); it != last.rend(); ++it) {
        if (it->kind != k8test::Transfer::SetFeature || it->Id() != 32)
            continue;
        // One id byte comes before the body, hence the offsets written as 1 + position. With 49
        // bytes the body has positions 0 to 47, so the last two checks read its final two bytes.
        ASSERT_EQ(it->bytes.size(), 49u);
        EXPECT_EQ(it->bytes[1 + 5], 2);  // lightBrightness
        EXPECT_EQ(it->bytes[1 + 46], 0x32);
        EXPECT_EQ(it->bytes[1 + 47], 0x32);
        break;
    }
}

// A layout switch while the program runs shows on the button captions at the next refresh.
TEST(K8Pages, ButtonCaptionsFollowALayoutSwitch) {
    // Record 0 belongs to the control Btn1. It is given a shortcut on one key whose letter depends
    // on the keyboard layout.
    PagesRig rig;
    core::MacroRecord* record = rig.Device().GetButtonRecord(0, rig.Device().shownProfile);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(testsupport::AssignSingleKeyShortcut(*record, testsupport::kKeyZOrY));
    testsupport::SessionLayout layout("us");
    rig.Pages().RefreshPages();
    EXPECT_EQ(Ctl(rig.Page(kK8PageAssignment), "Btn1")->Caption, QStringLiteral("Z"));
    // The record is not touched between the two refreshes, so the new caption comes from the
    // layout alone: the same key is Z on the US layout and Y on the German one.
    layout.Switch("de");
    rig.Pages().RefreshPages();
    EXPECT_EQ(Ctl(rig.Page(kK8PageAssignment), "Btn1")->Caption, QStringLiteral("Y"));
}

// The effect number shares its byte with the multi-colour flag 0x80. Choosing an effect must
// replace the number and keep the flag, so 0x80 | 1 becomes 0x80 | 4.
TEST(K8Pages, EffectMenuListsTheSevenEffectsAndKeepsMultiColour) {
    PagesRig rig;
    rig.Settings().lightOn = 1;
    rig.Settings().lightEffect = 0x80 | 1;
    rig.Pages().SyncColorPreset();
    QStringList shown;
    // The picker has to be set up before the click, because it acts on the next menu that opens.
    // It notes the entries and then answers with the fifth one, index 4.
    testmenu::PickFromNextPopup([&](QMenu* m) -> QAction* {
        for (QAction* a : m->actions())
            shown << a->text();
        return m->actions().at(4);
    });
    rig.ClickControl(kK8PageBacklight, "Backlight Effect");
    ASSERT_EQ(shown.size(), 7);
    EXPECT_EQ(shown[0], GetLanguageText(287));
    EXPECT_EQ(shown[4], GetLanguageText(249));
    EXPECT_EQ(rig.Settings().lightEffect, 0x80 | 4);
    TSkin* p = rig.Page(kK8PageBacklight);
    EXPECT_EQ(Ctl(p, "Backlight Effect")->Caption, GetLanguageText(249));
    EXPECT_TRUE(rig.Device().PreviewTimer()->isActive());
}

// Effect 4 takes no colour from the user but still has a speed. The presets, the multi-colour
// choice and the colour spin boxes are therefore disabled, and the preview field has no fill
// colour.
TEST(K8Pages, DpiBreatheDisablesColoursButNotSpeed) {
    PagesRig rig;
    rig.Settings().lightOn = 1;
    rig.Settings().lightEffect = 4;
    rig.Pages().SyncColorPreset();
    TSkin* p = rig.Page(kK8PageBacklight);
    EXPECT_TRUE(Ctl(p, "Light Speed TrackBar")->Enabled);
    for (const char* n : {"Basic Color1", "Basic Color8", "Basic ColorMulti", "Color Preview R"}) {
        EXPECT_FALSE(Ctl(p, n)->Enabled) << n;
    }
    EXPECT_EQ(Ctl(p, "Color Preview")->FillColor, kNoColor);

    // With the light off even speed, brightness and the effect choice are disabled, although the
    // effect itself has not changed. The setting is written directly, so the page must be
    // refreshed before the controls show it.
    rig.Settings().lightOn = 0;
    rig.Pages().RefreshBacklightPage(true);
    EXPECT_FALSE(Ctl(p, "Light Speed TrackBar")->Enabled);
    EXPECT_FALSE(Ctl(p, "Light Bright TrackBar")->Enabled);
    EXPECT_FALSE(Ctl(p, "Backlight Effect")->Enabled);
}

// The light colour must correspond to a preset. When {1, 2, 3} matches none, it overwrites preset
// 0, which then becomes the selected one, so the colour kept in the profile is not lost.
TEST(K8Pages, UnknownLightColourReplacesTheFirstPreset) {
    PagesRig rig;
    rig.Settings().lightOn = 1;
    rig.Settings().lightEffect = 3;
    rig.Settings().lightColor = {1, 2, 3};
    rig.Pages().SyncColorPreset();
    EXPECT_EQ(rig.Pointer().colorPresets[0], static_cast<int32_t>(MakeRgb(1, 2, 3)));
    EXPECT_EQ(rig.Pointer().colorPreset, 0);
    TSkin* p = rig.Page(kK8PageBacklight);
    EXPECT_TRUE(Ctl(p, "Basic Color1")->Checked);
    EXPECT_EQ(Ctl(p, "Color Preview B")->SpinValue, 3);
}

// Follows one colour through all its places: the picker's number fields, the spin boxes, the
// selected preset and the light colour in the settings. A change made in one of them must reach
// the others.
TEST(K8Pages, PickerLiesOverTheBacklightPageAndFollowsThePreset) {
    PagesRig rig;
    rig.Settings().lightOn = 1;
    rig.Settings().lightEffect = 3;
    rig.Pages().SyncColorPreset();
    // Qt reports a child widget as invisible while its parent is hidden, so the owner has to be
    // shown before the visibility checks mean anything.
    rig.Owner().show();
    rig.ShowPage(kK8PageBacklight);
    TColorPicker* picker = rig.Pages().ColorPicker();
    ASSERT_NE(picker, nullptr);
    TSkin* p = rig.Page(kK8PageBacklight);
    const TSkinButton* place = Ctl(p, "Color Select Panel");
    EXPECT_TRUE(picker->Panel->isVisible());
    EXPECT_TRUE(picker->TrackBar->isVisible());
    // The picker panel is a real widget laid over a control that the skin merely draws, so its
    // geometry must equal that control's rectangle.
    EXPECT_EQ(picker->Panel->geometry(),
              QRect(place->Rect.left, place->Rect.top, place->Rect.Width(), place->Rect.Height()));
    for (TCenterEdit* e : picker->Edits)
        EXPECT_TRUE(e->isVisible());

    // A typed number is clamped, moves the spin box, the preset and the light colour.
    picker->Edits[1]->setText(QStringLiteral("300"));
    EXPECT_EQ(picker->Edits[1]->text(), QStringLiteral("255"));
    const int sel = rig.Pointer().colorPreset;
    // Values 0 to 7 are single colours and 8 is the multi-colour choice. The check keeps sel
    // usable as the index of one colour below.
    ASSERT_LT(sel, 8);
    EXPECT_EQ(GreenOf(static_cast<TColorRef>(rig.Pointer().colorPresets[sel])), 255);
    EXPECT_EQ(rig.Settings().lightColor.green, 255);
    EXPECT_EQ(Ctl(p, "Color Preview G")->SpinValue, 255);
    EXPECT_TRUE(rig.Device().PreviewTimer()->isActive());

    // The spin box's up arrow steps the blue component.
    {
        TSkinButton* spin = Ctl(p, "Color Preview B");
        const int before = BlueOf(static_cast<TColorRef>(rig.Pointer().colorPresets[sel]));
        // At 255 the arrow could not raise the component any further, so the comparison with
        // before + 1 needs a lower starting value.
        ASSERT_LT(before, 255);
        const int x = (spin->UpPart.left + spin->UpPart.right) / 2;
        const int y = (spin->UpPart.top + spin->UpPart.bottom) / 2;
        // The calls differ only in their fourth argument, which is false, true and false: the
        // mouse arrives over the arrow, presses and lets go.
        HandleMouse(p, x, y, false, true);
        HandleMouse(p, x, y, true, true);
        HandleMouse(p, x, y, false, true);
        EXPECT_EQ(BlueOf(static_cast<TColorRef>(rig.Pointer().colorPresets[sel])), before + 1);
        EXPECT_EQ(picker->Edits[2]->text(), QString::number(before + 1));
    }

    // The multi-colour preset hides and disables everything that edits one colour.
    rig.ClickControl(kK8PageBacklight, "Basic ColorMulti");
    EXPECT_EQ(rig.Pointer().colorPreset, 8);
    EXPECT_TRUE(rig.Settings().lightEffect & 0x80);
    EXPECT_FALSE(picker->Panel->isVisible());
    EXPECT_FALSE(picker->Edits[0]->isVisible());
    EXPECT_FALSE(picker->Edits[0]->isEnabled());
    EXPECT_FALSE(Ctl(p, "Color Preview R")->Enabled);
    EXPECT_TRUE(Ctl(p, "Color Preview")->Spectrum);

    // Going back to a single colour must clear the 0x80 flag and show the picker again. Basic
    // Color3 is preset 2, as the control names count from 1.
    rig.ClickControl(kK8PageBacklight, "Basic Color3");
    EXPECT_EQ(rig.Pointer().colorPreset, 2);
    EXPECT_FALSE(rig.Settings().lightEffect & 0x80);
    EXPECT_TRUE(picker->Panel->isVisible());
}

// Calls the picker's handler directly with a colour, as a choice on the panel would give it. The
// light colour, the spin boxes and the number fields must all take it over.
TEST(K8Pages, PanelColourBecomesTheLightColour) {
    PagesRig rig;
    rig.Settings().lightOn = 1;
    rig.Settings().lightEffect = 5;
    rig.Pages().SyncColorPreset();
    rig.Pages().PickerColorChanged(MakeRgb(10, 20, 30));
    EXPECT_EQ(rig.Settings().lightColor, (core::Rgb{10, 20, 30}));
    EXPECT_EQ(Ctl(rig.Page(kK8PageBacklight), "Color Preview R")->SpinValue, 10);
    EXPECT_EQ(rig.Pages().ColorPicker()->Edits[2]->text(), QStringLiteral("30"));
}

// The LED controls show the colours read back from the mouse, not the ones in the profile, so
// settings have to be sent before a refresh can show them.
TEST(K8Pages, LedPreviewShowsTheMouseColours) {
    PagesRig rig;
    rig.ShowPage(kK8PageBacklight);
    rig.Settings().lightBrightness = 1;
    rig.Pages().RefreshLedPreview();
    TSkin* p = rig.Page(kK8PageBacklight);
    const TSkinButton* led = Ctl(p, "Led Sim1");
    ASSERT_NE(led, nullptr);
    // The brightness setting is expressed as the overlay's opacity, with level 1 giving 80. The
    // fill must not be pure green here, since that colour stands for a mouse that is not
    // connected.
    EXPECT_EQ(led->OverlayAlpha, 80);
    EXPECT_NE(led->FillColor, 0x00FF00u);

    // Steady red on the mouse: every LED reads red and the page shows it.
    rig.Settings().lightOn = 1;
    rig.Settings().lightEffect = 5;
    rig.Settings().lightColor = {255, 0, 0};
    rig.Settings().lightBrightness = 3;
    // Sends the settings at once instead of waiting for the preview timer, so that the refresh on
    // the next line already reads the red light.
    rig.Device().SendPreview(false, false, false);
    rig.Pages().RefreshLedPreview();
    EXPECT_EQ(led->FillColor & 0xFFFFFF, MakeRgb(255, 0, 0) & 0xFFFFFF);
    const int cx = (led->Rect.left + led->Rect.right) / 2;
    const int cy = (led->Rect.top + led->Rect.bottom) / 2;
    // Reads the drawn page and not just the control's field. The pixel may be blended with the
    // skin, so the test asks only that red leads green by more than 40.
    const TColorRef shown = p->Work().Pixel(cx, cy);
    EXPECT_GT(RedOf(shown), GreenOf(shown) + 40) << std::hex << shown;

    // Without the mouse every LED shows green.
    rig.Rig().Control("wireless");
    // The device notices the loss of the mouse some time after the command, so the refresh must
    // wait until it reports the mouse as disconnected.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !rig.Device().IsConnected(); }));
    rig.Pages().RefreshLedPreview();
    for (int j = 1; j <= kK8LedCount; ++j) {
        const TSkinButton* c = FindControl(p, QStringLiteral("Led Sim%1").arg(j));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->FillColor, 0x00FF00u) << j;
    }
}

// Building and showing pages is enough to have the timer running. Each tick decides whether it
// goes on, and without a main window in front it stops.
TEST(K8Pages, LedTimerStartsWithAPageAndStopsWithoutTheWindow) {
    PagesRig rig;
    EXPECT_EQ(rig.Pages().MapPageIndex(2), 2);
    EXPECT_TRUE(rig.Device().LedTimer()->isActive());
    // No main window in front: the tick stops the preview.
    rig.Pages().LedTimerTick();
    EXPECT_FALSE(rig.Device().LedTimer()->isActive());
}

TEST(K8Pages, SomeOtherButtonMustKeepLeftClick) {
    PagesRig rig;
    auto& profile = rig.Device().Profile(rig.Device().shownProfile);
    // With all eight assignments cleared and only record 0 set to left click, Btn1 is the last
    // button that can click. Its click must bring up the message instead of the menu.
    for (int k = 0; k < 8; ++k)
        profile.records[k].assignment.actionId = 0;
    profile.records[0].assignment.actionId = kLeftClickActionId;

    std::unique_ptr<QMenu> menu(BuildButtonConfigMenu(nullptr));
    SetButtonConfigMenu(menu.get());
    int opened = 0;
    QString message;
    // This must be queued before the click, because the message box keeps control until it is
    // answered. The zero timer fires inside its event loop, reads the text and presses Ok, which
    // lets ClickControl return.
    QTimer::singleShot(0, [&] {
        TFormHint* hint = TFormHint::Instance();
        ASSERT_NE(hint->Page(), nullptr);
        message = FindControl(hint->Page(), QStringLiteral("Caption Message"))->Caption;
        Click(hint->Page(), QStringLiteral("Ok"));
    });
    rig.ClickControl(kK8PageAssignment, "Btn1");
    EXPECT_EQ(message, QStringLiteral("AT LEAST ONE BUTTON MUST BE \"CLICK\""));
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(IsDialogOpen());

    // Counts the popup only if it is the configured menu. Returning nullptr chooses nothing, so
    // the profile stays as it is.
    testmenu::PickFromNextPopup([&](QMenu* m) -> QAction* {
        opened += m == menu.get();
        return nullptr;
    });
    rig.ClickControl(kK8PageAssignment, "Btn2");
    EXPECT_EQ(opened, 1);
    // The tag is the button's index from 0, so Btn2 gives 1.
    EXPECT_EQ(rig.Pages().ButtonMenuTag(), 1);
    // The menu belongs to this test and is destroyed at its end, so the shared pointer to it must
    // be withdrawn first.
    SetButtonConfigMenu(nullptr);
}

TEST(K8Pages, ComboKeySwitchChangesTheProfile) {
    PagesRig rig;
    const uint8_t before = rig.Settings().comboKey;
    rig.ClickControl(kK8PageAssignment, "Device ComboKey Caption");
    // A click works as a switch: any non-zero value becomes 0 and 0 becomes 1.
    EXPECT_EQ(rig.Settings().comboKey, before ? 0 : 1);
}

// Ok answers 1, while Cancel and Exit both answer 2, so a caller need only test for 1 to know that
// the user agreed.
TEST(K8Pages, MessageBoxAnswers) {
    PagesRig rig;
    struct Case {
        const char* skin;
        const char* button;
        int result;
    } cases[] = {{"skin_message.ini", "Ok", 1},
                 {"skin_message.ini", "Cancel", 2},
                 {"skin_message_hint.ini", "Exit", 2}};
    for (const Case& c : cases) {
        QString title;
        // The callback may hold references to locals of this round, because ShowMessageBox returns
        // only after the click made here.
        QTimer::singleShot(0, [&] {
            TSkin* page = TFormHint::Instance()->Page();
            ASSERT_NE(page, nullptr);
            title = FindControl(page, QStringLiteral("Caption Title"))->Caption;
            Click(page, QLatin1String(c.button));
        });
        EXPECT_EQ(ShowMessageBox(QLatin1String(c.skin), QStringLiteral("m"), QString(), QString()),
                  c.result)
            << c.button;
        // The box was given an empty title, and this is the text it uses in that case.
        EXPECT_EQ(title, QStringLiteral("Warning!"));
    }
    // A box whose skin cannot be loaded answers 2 like a cancelled one, so nothing is confirmed by
    // a missing file. It must not leave the dialog state open either.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("no_such_skin.ini"), QStringLiteral("m"), QString(),
                             QString()),
              2);
    EXPECT_FALSE(IsDialogOpen());
}

// Renders each page (and the message window) to PNG for looking at.
TEST(K8Pages, RenderPages) {
    PagesRig rig;
    rig.Settings().lightOn = 1;
    rig.Settings().lightEffect = 3;
    rig.Pages().RefreshPages();
    rig.Owner().show();
    // The folder macro is joined with the rest of the path by the preprocessor and compiler, so it
    // must be defined as a string literal.
    const QString dir = QStringLiteral(HARROW_BIN_DIR "/k8_pages_render");
    QDir().mkpath(dir);
    // Indexed with the page number, so the names have to stay in the order of the pages.
    static const char* const kNames[] = {"performance", "dpi", "backlight", "assignment"};
    for (int k = 0; k < 4; ++k) {
        rig.ShowPage(k);
        // Pending events are worked off before the grab, so that the picture shows the page just
        // brought to the front.
        testsupport::Drain();
        const QImage image = rig.Owner().grab().toImage();
        EXPECT_FALSE(image.isNull());
        image.save(dir + "/" + kNames[k] + ".png");
    }
    // Marks the third entry so that the picture also shows a highlighted row. The width check
    // keeps the menu at least as wide as the control it opens from.
    testmenu::PickFromNextPopup([&](QMenu* m) -> QAction* {
        m->setActiveAction(m->actions().at(2));
        QApplication::processEvents();
        m->grab().toImage().save(dir + "/effect_menu.png");
        EXPECT_GE(m->width(),
                  FindControl(rig.Page(kK8PageBacklight), QStringLiteral("Backlight Effect"))
                      ->Rect.Width());
        return nullptr;
    });
    rig.ShowPage(kK8PageBacklight);
    rig.ClickControl(kK8PageBacklight, "Backlight Effect");
    QTimer::singleShot(0, [&] {
        TFormHint* hint = TFormHint::Instance();
        hint->grab().toImage().save(dir + "/message_hint.png");
        Click(hint->Page(), QStringLiteral("Ok"));
    });
    ShowMessageBox(QStringLiteral("skin_message_hint.ini"),
                   GetLanguageText(core::kRowAtLeastOneClick), QString(), QString());
    QTimer::singleShot(0, [&] {
        TFormHint* hint = TFormHint::Instance();
        hint->grab().toImage().save(dir + "/message_confirm.png");
        Click(hint->Page(), QStringLiteral("Cancel"));
    });
    ShowMessageBox(QStringLiteral("skin_message.ini"),
                   GetLanguageText(core::kRowConfirmUpdate) + "\n\n(FW: 1.02)",
                   QStringLiteral("Harrow 800"), QStringLiteral("extra line"));
}

}  // namespace

namespace {

// The mouse's own status report reaches the pages through the device's refresh hooks.
TEST(K8Pages, StatusReportRedrawsTheShownProfile) {
    PagesRig rig;
    // The mouse reports on its active profile. Only if that is also the shown one can the report
    // change what the pages display.
    ASSERT_EQ(rig.Device().shownProfile, rig.Device().activeProfile);
    // Changes the stage on the simulated mouse itself. The news arrives later through the device,
    // hence the wait, and no refresh is called here, so the redraw must come from the report.
    rig.Rig().Control("dpi-stage 3");
    ASSERT_TRUE(testsupport::WaitFor([&] { return rig.Settings().dpiStage == 3; }));
    EXPECT_EQ(rig.Settings().dpiStage, 3);
    EXPECT_TRUE(Ctl(rig.Page(kK8PageDpi), "DPI4 Mode")->Checked);
    // Stage 3 is now the current one, so its Enable box becomes locked, just as after a choice
    // made on the page.
    EXPECT_FALSE(Ctl(rig.Page(kK8PageDpi), "DPI4 Enable")->Enabled);
}

TEST(K8Pages, ShowingAnotherProfileRedrawsEveryPage) {
    PagesRig rig;
    // The remainder keeps the number within the five profiles: from profile 4 it goes on to 0.
    const int other = (rig.Device().shownProfile + 1) % 5;
    auto& profile = rig.Device().Profile(other);
    profile.settings.reportRate = 4;
    profile.settings.comboKey = 0;
    profile.pointer.doubleClickTime = 550;
    // The values were written before the switch and no page is refreshed by hand, so ShowProfile
    // alone must redraw them all. Report-rate code 4 checks the 250 control and 550 puts the click
    // bar at 5.
    rig.Device().ShowProfile(other);
    EXPECT_TRUE(Ctl(rig.Page(kK8PagePerformance), "Report Rate 250 Caption")->Checked);
    EXPECT_EQ(Ctl(rig.Page(kK8PagePerformance), "Click TrackBar")->TrackPosition, 5);
    EXPECT_FALSE(Ctl(rig.Page(kK8PageAssignment), "Device ComboKey Caption")->Checked);
}

}  // namespace

namespace {

// Needs a device but no mouse and no built pages. Passing nullptr asks just for the number of
// pages. The last page has different language rows for its tab, 89, and its caption, 116, and a
// page number past the end gives -1.
TEST(K8PageTable, FourPagesWithTheirRows) {
    TestApp();
    TClassDeviceK8 dev;
    EXPECT_EQ(dev.GetPageTable(nullptr), 4);
    const int tabs[] = {87, 241, 88, 89};
    const int captions[] = {87, 241, 88, 116};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(dev.GetPageTabRow(k), tabs[k]) << k;
        EXPECT_EQ(dev.GetPageCaptionRow(k), captions[k]) << k;
    }
    EXPECT_EQ(dev.GetPageTabRow(4), -1);
}

}  // namespace

namespace {

// A main window in front, as the LED timer wants it.
class FrontWindow final : public QWidget, public HostWindow {
public:
    // Only the bounds and the visibility come from the real widget. The other members return
    // fixed, neutral answers.
    plat::MessageReceiver* MessageTarget() override { return nullptr; }
    QRect Bounds() const override { return geometry(); }
    bool IsVisible() const override { return isVisible(); }
    QString MainFontName() const override { return QString(); }
    int MainFontCharset() const override { return 1; }
    void BusyLockChanged(bool) override {}
    void CloseSkinPopups() override {}
    plat::BalloonHint* BalloonHint() override { return nullptr; }
};

TEST(K8Pages, LedTimerKeepsRunningOnlyWhileTheWindowIsInUse) {
    PagesRig rig;
    FrontWindow front;
    // The window is a local object, so each way out of the test, the skip included, has to set the
    // host window back to nullptr.
    SetHostWindow(&front);
    front.show();
    QApplication::setActiveWindow(&front);
    rig.ShowPage(kK8PageDpi);
    rig.Device().MapPageIndex(kK8PageDpi);
    // Some platforms never make a window active. The timer would then stop for that reason alone
    // and the cases below would prove nothing.
    if (QApplication::activeWindow() != &front) {
        SetHostWindow(nullptr);
        GTEST_SKIP() << "the platform does not activate windows";
    }
    const int reads = static_cast<int>(rig.Rig().Log().size());
    rig.Device().LedTimerTick();
    EXPECT_TRUE(rig.Device().LedTimer()->isActive());
    EXPECT_GT(static_cast<int>(rig.Rig().Log().size()), reads);  // report 19 was read

    // Each case sets up one condition that must stop the timer and then undoes it, so that the
    // next case fails or passes on its own condition.
    struct Case {
        const char* what;
        std::function<void()> apply, undo;
    } cases[] = {
        {"busy", [&] { rig.Device().busy = 1; }, [&] { rig.Device().busy = 0; }},
        {"hidden", [&] { front.hide(); },
         [&] {
             // Hiding the window may also cost it the active state. Without restoring both, the
             // later cases would stop the timer for the wrong reason.
             front.show();
             QApplication::setActiveWindow(&front);
         }},
        {"menu", [] { SetPopupMenuActive(1); }, [] { SetPopupMenuActive(0); }},
        {"locked", [] { SetMainFormEnabled(false); }, [] { SetMainFormEnabled(true); }},
    };
    for (const Case& c : cases) {
        c.apply();
        // The case before has stopped the timer, so it must be running again before the tick can
        // be seen to stop it.
        rig.Device().LedTimer()->start();
        rig.Device().LedTimerTick();
        EXPECT_FALSE(rig.Device().LedTimer()->isActive()) << c.what;
        c.undo();
    }
    SetHostWindow(nullptr);
}

}  // namespace
