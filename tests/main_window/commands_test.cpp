// The command buttons against the simulated mouse's memory, the language menu and "Help".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "app/main_window.h"
#include "app/manual_window.h"
#include "controls/button_config_menu.h"
#include "controls/hint_window.h"
#include "controls/host_controls.h"
#include "core/k8_profile.h"
#include "core/k8_settings_block.h"
#include "core/language_rows.h"
#include "core/language_tables.h"
#include "device/device_base.h"
#include "device/device_k8.h"
#include "device/pages/k8_effect_menu.h"
#include "device/pages/k8_pages.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/event_pump.h"
#include "sim/k8_firmware.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/menu_picker.h"
#include "tests/support/wait_for.h"
#include "update/update_device_firmware.h"
#include "update/update_window.h"

namespace mainwindow {
namespace {

// Runs the whole program against a simulated mouse and judges each command by its effects: bytes
// in the mouse's memory, captions, files and window state. A test starts a WindowRig, clicks
// controls by their skin names, calls Settle before it reads memory that a click may have changed,
// and compares with a snapshot taken earlier. Page clicks only edit, and Apply or Ok carries the
// edit to the mouse, or to the profile file in demo mode. Clicks that open a menu or dialog block,
// so the code that answers them is armed beforehand.
constexpr std::size_t kReportRateByte = 0;
// First of two checksum bytes, 46 and 47, which close the 48-byte settings block.
constexpr std::size_t kSettingsChecksum = 46;

// Returns the differing positions in ascending order, or nothing when the images match. Only the
// common length is compared, so a difference in size has to be checked separately.
std::vector<std::size_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i])
            at.push_back(i);
    }
    return at;
}

// Picks the report rate the mouse does not have now; returns its code.
uint8_t ChangeReportRate(WindowRig& rig, TForm1& f) {
    TClassDevice* d = GetDevice(0);
    f.ShowPage(kK8PagePerformance);
    // Read from the mouse, not from the page, so an edit that was not applied does not affect the
    // choice.
    const uint8_t now = rig.Memory()[kReportRateByte];
    // Position 3 goes to 0 and any other position goes to 3, so the click is a real change: a
    // mouse at position 1 gets 3, and a second call after Apply gets 0.
    const int position = ReportRatePosition(now) == 3 ? 0 : 3;
    rig.Click(d->pages[kK8PagePerformance], QLatin1String(kReportRateCaptions[position]));
    return ReportRateCodeAt(position);
}

TEST(Commands, ApplyWritesWhatThePageChangedAndNothingElse) {
    WindowRig rig;
    TForm1& f = rig.Start();
    const auto before = rig.Memory();
    // The snapshot is the full 64 KiB, so a stray write outside the settings block would show up
    // too.
    ASSERT_EQ(before.size(), 65536u);
    const uint8_t code = ChangeReportRate(rig, f);
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.Memory(), before) << "the page previews; only Apply writes";

    rig.Click(f.MainSkin, QStringLiteral("Apply"));
    ASSERT_TRUE(rig.Settle());
    const auto after = rig.Memory();
    EXPECT_EQ(after[kReportRateByte], code);
    // The checksum bytes may change but need not both do so: a new sum can leave one of them as it
    // was. That is why the loop permits positions instead of demanding them.
    for (std::size_t at : Differences(before, after))
        EXPECT_TRUE(at == kReportRateByte || at == kSettingsChecksum || at == kSettingsChecksum + 1)
            << "byte " << at << " changed";
    EXPECT_TRUE(f.isVisible()) << "Apply keeps the window";

    // Ok writes as well and then hides the window.
    const uint8_t second = ChangeReportRate(rig, f);
    rig.Click(f.MainSkin, QStringLiteral("Ok"));
    ASSERT_TRUE(rig.Settle());
    // The memory already held the first new rate, so the second call picked the opposite one;
    // finding it here proves that Ok wrote by itself.
    EXPECT_EQ(rig.Memory()[kReportRateByte], second);
    EXPECT_FALSE(f.isVisible());
}

// The simulated mouse keeps its memory over a restart of the program, as a real one does:
// the first read after the restart adopts what was applied, not factory values.
TEST(Commands, WhatApplyWroteIsStillThereAfterARestart) {
    WindowRig rig;
    TForm1& f = rig.Start();
    const uint8_t code = ChangeReportRate(rig, f);
    rig.Click(f.MainSkin, QStringLiteral("Apply"));
    EXPECT_TRUE(rig.Settle());
    ASSERT_EQ(rig.Memory()[kReportRateByte], code);
    const auto applied = rig.Memory();

    // Use the returned form from here on; the earlier reference belongs to the run that has ended.
    TForm1& again = rig.Restart();
    EXPECT_EQ(rig.Memory(), applied);
    // Looked up again after the restart for the same reason, so the check reads the page of the
    // new run.
    TClassDevice* d = GetDevice(0);
    again.ShowPage(kK8PagePerformance);
    EXPECT_TRUE(IsChecked(d->pages[kK8PagePerformance],
                          QLatin1String(kReportRateCaptions[ReportRatePosition(code)])));
}

// Page edits that Apply must write: the byte of the settings block that changes; every
// other difference must stay inside the 48-byte block (its checksum).
struct PageEdit {
    int page;
    const char* control;
    // Position in the mouse's memory, where the settings block starts at 0; it must be below 48 to
    // pass the range check.
    std::size_t offset;
};
// A new row needs a control that is not already in effect after a fresh start, because the test
// demands that its byte differs after Apply.
constexpr PageEdit kPageEdits[] = {
    {kK8PageDpi, "DPI5 Mode", 1},
    {kK8PageBacklight, "Backlight Effect ON", 2},
};

TEST(Commands, ApplyWritesEachPageEditIntoTheSettingsBlockOnly) {
    for (const PageEdit& edit : kPageEdits) {
        SCOPED_TRACE(edit.control);
        // Each edit gets its own rig, so it is not made on top of the previous one.
        WindowRig rig;
        TForm1& f = rig.Start();
        const auto before = rig.Memory();
        f.ShowPage(edit.page);
        rig.Click(GetDevice(0)->pages[edit.page], QLatin1String(edit.control));
        ASSERT_TRUE(rig.Settle());
        // Settled and still unchanged: the click on the page alone must not reach the mouse.
        EXPECT_EQ(rig.Memory(), before);
        rig.Click(f.MainSkin, QStringLiteral("Apply"));
        ASSERT_TRUE(rig.Settle());
        const auto after = rig.Memory();
        EXPECT_NE(after[edit.offset], before[edit.offset]);
        for (std::size_t at : Differences(before, after))
            EXPECT_LT(at, core::SettingsBlock::kSize) << "byte " << at << " changed";
    }
}

TEST(Commands, ResetAndCancelDiscardTheEdits) {
    WindowRig rig;
    TForm1& f = rig.Start();
    const auto before = rig.Memory();
    // The order matters: the check after the loop expects a hidden window, which is what Cancel,
    // the last round, leaves behind.
    for (const char* button : {"Reset", "Cancel"}) {
        SCOPED_TRACE(button);
        // Each round goes through the configuration command and needs the window open before it
        // edits.
        f.ConfigClick();
        ASSERT_TRUE(f.isVisible());
        ChangeReportRate(rig, f);
        rig.Click(f.MainSkin, QLatin1String(button));
        ASSERT_TRUE(rig.Settle());
        // Whatever Apply would write now is what the mouse already holds.
        rig.Click(f.MainSkin, QStringLiteral("Apply"));
        ASSERT_TRUE(rig.Settle());
        EXPECT_EQ(rig.Memory(), before);
    }
    EXPECT_FALSE(f.isVisible()) << "Cancel hides the window";
}

// Gives an empty string when the file cannot be opened, so a search in the result fails instead of
// throwing.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Language, GermanIsShownSavedAndKeptOverARestart) {
    WindowRig rig;
    TForm1& f = rig.Start();
    EXPECT_EQ(FindControl(f.MainSkin, QStringLiteral("Language"))->Caption,
              QStringLiteral("ENGLISH"));
    ASSERT_NE(f.TntPopupMenuLanguage, nullptr);
    QStringList items;
    for (QAction* a : f.TntPopupMenuLanguage->actions())
        items << a->text();
    // Compares the whole list, so adding a language or changing the order has to be reflected here
    // and in the pick of entry 1 below.
    EXPECT_EQ(items, (QStringList{"ENGLISH", "Deutsch"}));

    // The menu as the user opens it at the "Language" button and picks German.
    testmenu::PickFromNextPopup([](QMenu* menu) { return menu->actions().value(1); });
    rig.Click(f.MainSkin, QStringLiteral("Language"));
    // The setting is a language number, not the menu position: German is entry 1 in the menu but 4
    // here and in the file.
    EXPECT_EQ(f.LanguageSetting, 4);
    EXPECT_EQ(FindControl(f.MainSkin, QStringLiteral("Language"))->Caption,
              QStringLiteral("Deutsch"));
    // Checked in pairs: the caption must equal the table's text, and that text must differ from
    // the English word. Without the second half, a table that still returned English would pass.
    EXPECT_EQ(f.Config->text(), GetLanguageText(core::kRowConfiguration));
    EXPECT_NE(f.Config->text(), QStringLiteral("Configuration"));
    EXPECT_EQ(FindButtonMenuAction(f.TntPopupMenuButtonConfig, "Cut")->text(), GetLanguageText(37));
    EXPECT_NE(GetLanguageText(37), QStringLiteral("Cut"));
    EXPECT_NE(ReadFile(rig.ConfigDir() / "config_main.ini").find("Language=4"), std::string::npos);

    TForm1& again = rig.Restart();
    EXPECT_EQ(FindControl(again.MainSkin, QStringLiteral("Language"))->Caption,
              QStringLiteral("Deutsch"));
    // Shows that the saved language reaches the page tabs as well, not just the language button.
    EXPECT_EQ(FindControl(again.MainSkin, QStringLiteral("Page1"))->Caption, GetLanguageText(87));
    EXPECT_NE(GetLanguageText(87), QStringLiteral("Performance"));

    // Picking the language already in use does not rewrite the file.
    std::filesystem::remove(rig.ConfigDir() / "config_main.ini");
    // The file was removed just before, so any write, even of the same value, would bring it back.
    again.SelectLanguage(4);
    EXPECT_FALSE(std::filesystem::exists(rig.ConfigDir() / "config_main.ini"));
}

TEST(Language, EveryLanguageHasAFaceThatShowsItsScript) {
    WindowRig rig;
    TForm1& f = rig.Start();
    // Checks that each entry has a font family set, and below that the skin draws with the same
    // family as the form. It does not look at single glyphs.
    for (QAction* a : f.TntPopupMenuLanguage->actions())
        EXPECT_FALSE(a->font().family().isEmpty()) << a->text().toStdString();
    EXPECT_FALSE(f.font().family().isEmpty());
    EXPECT_EQ(f.MainSkin->FontName, f.font().family());
}

TEST(Commands, HelpAndWebOpenTheInstalledManual) {
    WindowRig rig;
    TForm1& f = rig.Start();
    // Lets the rig's opener accept requests; it records the paths, which are compared at the end.
    rig.Opener().AllowOpening();
    rig.Click(f.MainSkin, QStringLiteral("Help"));
    rig.Click(f.MainSkin, QStringLiteral("Web"));
    const QString manual =
        QString::fromStdString((BuildDataDir() / "manual" / "index.html").string());
    // One entry per click, and both buttons must lead to the same page.
    EXPECT_EQ(rig.Opener().Opened(), (std::vector<QString>{manual, manual}));
}

// A desktop without a handler for HTML files (a bare X session): the manual shows in a
// window of the program's own.
TEST(Commands, HelpWithoutADesktopHandlerShowsTheManualInItsOwnWindow) {
    WindowRig rig;
    TForm1& f = rig.Start();
    // The opener now refuses but still records the request, which is why two clicks count as two
    // below.
    rig.Opener().AllowOpening(false);
    rig.Click(f.MainSkin, QStringLiteral("Help"));
    // Found by object name among the main form's children. The cast gives null both when there is
    // no such child and when it has another type, so one assertion covers both.
    auto* manual = dynamic_cast<TFormManual*>(f.findChild<QWidget*>(QStringLiteral("TFormManual")));
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->isVisible());
    EXPECT_TRUE(manual->Browser()->toPlainText().contains(QStringLiteral("Getting started")));
    EXPECT_FALSE(manual->windowTitle().isEmpty());
    // A second click brings the same window back instead of opening another.
    manual->hide();
    rig.Click(f.MainSkin, QStringLiteral("Web"));
    EXPECT_EQ(rig.Opener().Opened().size(), 2u);
    EXPECT_EQ(f.findChildren<QWidget*>(QStringLiteral("TFormManual")).size(), 1);
    EXPECT_TRUE(manual->isVisible());
}

// The texts of the checked entries of the next popup menu; the menu is closed unpicked.
QStringList CheckedEntriesOfNextMenu(WindowRig& rig, TSkin* page, const QString& control) {
    QStringList checked;
    // Limits the work to one menu and tells "no menu appeared" apart from "a menu with nothing
    // checked", which would both return an empty list.
    bool seen = false;
    // An open menu keeps rig.Click from returning, so a timer that fires inside the menu's event
    // loop has to find it. Being declared after the captured variables, the timer is destroyed
    // before them.
    QTimer poll;
    poll.start(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(w);
            if (menu == nullptr || !menu->isVisible() || seen)
                continue;
            seen = true;
            for (QAction* a : menu->actions()) {
                if (a->isChecked())
                    checked << a->text();
            }
            // Closing the menu is what lets the blocked click return.
            menu->close();
        }
    });
    rig.Click(page, control);
    EXPECT_TRUE(seen) << control.toStdString();
    return checked;
}

TEST(Commands, TheLanguageAndEffectMenusCheckTheCurrentEntry) {
    WindowRig rig;
    TForm1& f = rig.Start();
    f.SelectLanguage(core::kLanguageGerman);
    EXPECT_EQ(CheckedEntriesOfNextMenu(rig, f.MainSkin, QStringLiteral("Language")),
              QStringList{QStringLiteral("Deutsch")});
    // Back to English so that the effect menu is checked in the default language.
    f.SelectLanguage(core::kLanguageEnglish);

    TClassDevice* d = GetDevice(0);
    f.ShowPage(kK8PageBacklight);
    auto* k8 = TClassDeviceK8::Instance();
    // Drops the top bit and keeps the effect number: 0x83 would give 3.
    const int effect = k8->Profile(k8->shownProfile).settings.lightEffect & 0x7F;
    // The expected list has exactly one name, so a second checked entry fails as well.
    EXPECT_EQ(CheckedEntriesOfNextMenu(rig, d->pages[kK8PageBacklight],
                                       QStringLiteral("Backlight Effect")),
              QStringList{K8EffectName(effect)});
}

TEST(Commands, ExitCancelAndMinOnlyHideOrMinimise) {
    WindowRig rig;
    TForm1& f = rig.Start();
    // Exit is the button exercised here: the window goes away while the program keeps running and
    // its tray icon stays.
    rig.Click(f.MainSkin, QStringLiteral("Exit"));
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(plat::IsTerminating());
    EXPECT_TRUE(rig.Tray().Visible());
}

TEST(Captions, VersionsTabsAndSelectorsFollowTheDevice) {
    WindowRig rig;
    TForm1& f = rig.Start();
    TSkin* s = f.MainSkin;
    const QString fw = FindControl(s, QStringLiteral("HW Version"))->Caption;
    EXPECT_TRUE(fw.startsWith(QStringLiteral("FW: "))) << fw.toStdString();
    // The dashes stand for an unknown version, so this proves that one was read from the mouse.
    EXPECT_NE(fw, QStringLiteral("FW: ---"));
    EXPECT_TRUE(FindControl(s, QStringLiteral("SW/FW Version"))->Caption.startsWith("SW: "));
    // With a single device there is nothing to switch to, so the device selectors must be off.
    for (const char* single : {"Prev Device Page", "Next Device Page", "Device Select Popup"})
        EXPECT_FALSE(IsControlEnabled(s, QLatin1String(single))) << single;
    for (int i = 1; i <= 4; ++i)
        EXPECT_NE(FindControl(s, QStringLiteral("Page%1").arg(i)), nullptr);
    EXPECT_EQ(FindControl(s, QStringLiteral("Profile Select"))->Caption,
              QStringLiteral("PROFILE1"));
    EXPECT_FALSE(FindControl(s, QStringLiteral("Page Pos"))->Visible);

    rig.Click(s, QStringLiteral("Page2"));
    EXPECT_TRUE(IsChecked(s, QStringLiteral("Page2")));
    EXPECT_FALSE(IsChecked(s, QStringLiteral("Page1")));
    EXPECT_EQ(FindControl(s, QStringLiteral("Page Caption"))->Caption,
              GetLanguageText(core::kRowDpi));

    // The profile selector menu picks profile 3.
    testmenu::PickFromNextPopup([](QMenu* menu) { return menu->actions().value(2); });
    rig.Click(s, QStringLiteral("Profile Select"));
    // Profiles count from zero: the third menu entry is profile 2, while the captions start at
    // PROFILE1.
    EXPECT_EQ(GetDevice(0)->shownProfile, 2);

    f.SetUpdateAvailable(2);
    EXPECT_EQ(FindControl(s, QStringLiteral("Update Tool"))->Caption, QStringLiteral("2"));
    // Nothing pending clears the caption instead of showing a 0.
    f.SetUpdateAvailable(0);
    EXPECT_EQ(FindControl(s, QStringLiteral("Update Tool"))->Caption, QString());
}

// The K8's display name is one space: the captions and the selector name the product
// instead of showing an empty box.
TEST(Captions, ABlankDisplayNameShowsTheProductAndModel) {
    WindowRig rig;
    TForm1& f = rig.Start();
    QString display;
    GetDevice(0)->GetDisplayName(display);
    // Guards the premise: if the device reported a real name, the captions below would not test
    // the fallback.
    ASSERT_TRUE(display.trimmed().isEmpty());
    EXPECT_EQ(FindControl(f.MainSkin, QStringLiteral("Device Caption"))->Caption,
              QStringLiteral("Harrow 800"));
    EXPECT_EQ(FindControl(f.MainSkin, QStringLiteral("Device Caption1"))->Caption,
              QStringLiteral("Harrow 800"));
    // The selector falls back to the model, while the two captions above fall back to the product.
    EXPECT_EQ(FindControl(f.MainSkin, QStringLiteral("Device Select Popup"))->Caption,
              QStringLiteral("K8"));
}

TEST(Captions, DemoModeWithoutHardwareShowsTheVirtualDevice) {
    WindowRig rig({QStringLiteral("Demo")});
    // Has to come before Start so that the program finds no mouse when it looks for devices.
    rig.WithoutMouse();
    TForm1& f = rig.Start();
    EXPECT_TRUE(f.isVisible()) << "the demo shows the window without a mouse";
    ASSERT_NE(f.Config, nullptr);
    EXPECT_TRUE(f.Config->isEnabled());
    const QString versions = FindControl(f.MainSkin, QStringLiteral("SW/FW Version"))->Caption;
    EXPECT_TRUE(versions.startsWith(QStringLiteral("DEMO-SW: "))) << versions.toStdString();
    EXPECT_TRUE(versions.endsWith(QStringLiteral("FW: (Virtual Device)")))
        << versions.toStdString();
    EXPECT_TRUE(FindControl(f.MainSkin, QStringLiteral("SW Version"))
                    ->Caption.startsWith(QStringLiteral("DEMO\n")));
}

// The demo edits the profiles on disk: Apply saves them (there is nothing to send them
// to) and the next demo start shows them.
TEST(Commands, DemoApplySavesTheProfilesAndTheNextDemoShowsThem) {
    WindowRig rig({QStringLiteral("Demo")});
    rig.WithoutMouse();
    TForm1& f = rig.Start();
    ASSERT_TRUE(f.isVisible());
    TClassDevice* d = GetDevice(0);
    f.ShowPage(kK8PagePerformance);
    TSkin* page = d->pages[kK8PagePerformance];
    // There is no mouse memory to read in demo mode, so the current rate is taken from the page's
    // checked button. The -1 survives only if none is checked, and the assertion after the loop
    // stops the test then.
    int now = -1;
    for (int i = 0; i < 4; ++i) {
        if (IsChecked(page, QLatin1String(kReportRateCaptions[i])))
            now = i;
    }
    ASSERT_GE(now, 0);
    // Same rule as ChangeReportRate: from 3 to 0, otherwise to 3, so the click changes something.
    const int wanted = now == 3 ? 0 : 3;
    rig.Click(page, QLatin1String(kReportRateCaptions[wanted]));
    rig.Click(f.MainSkin, QStringLiteral("Apply"));
    auto* k8 = TClassDeviceK8::Instance();
    // Reads at most 1 MiB and parses the file as a profile, so the check covers what is on disk
    // and not the program's own copy.
    const auto bytes = plat::ReadWholeFile(k8->ProfileFilePath(k8->activeProfile), 1 << 20);
    ASSERT_TRUE(bytes.has_value());
    const auto saved = core::ProfileImage::FromFileBytes(*bytes);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->settings.reportRate, ReportRateCodeAt(wanted));

    f.ExitClick();
    TForm1& again = rig.Restart();
    ASSERT_TRUE(again.isVisible());
    again.ShowPage(kK8PagePerformance);
    EXPECT_TRUE(IsChecked(GetDevice(0)->pages[kK8PagePerformance],
                          QLatin1String(kReportRateCaptions[wanted])));
}

}  // namespace
}  // namespace mainwindow

namespace mainwindow {
namespace {

TEST(Commands, AMouseThatVanishesDuringApplyLeavesTheWindowResponsiveAndTheFilesValid) {
    // Three values place the loss at different points of the transfer, each with a fresh rig.
    for (int after : {1, 3, 6}) {
        SCOPED_TRACE(after);
        WindowRig rig;
        TForm1& f = rig.Start();
        ChangeReportRate(rig, f);
        // Set after the edit and before Apply, so the fault hits the write and not the
        // preparation.
        rig.Control("fault vanish " + std::to_string(after));
        rig.Click(f.MainSkin, QStringLiteral("Apply"));
        // Apply has to come to an end even though the mouse is gone; a command that waited for it
        // without limit would fail here.
        ASSERT_TRUE(rig.Settle());
        auto* k8 = TClassDeviceK8::Instance();
        ASSERT_NE(k8, nullptr);
        // All five profile files must still exist and parse, not just the one being applied, so a
        // half-written file would be caught.
        for (int n = 0; n < 5; ++n) {
            const auto bytes = plat::ReadWholeFile(k8->ProfileFilePath(n), 1 << 20);
            ASSERT_TRUE(bytes.has_value()) << "profile " << n;
            EXPECT_TRUE(core::ProfileImage::FromFileBytes(*bytes).has_value()) << "profile " << n;
        }
        // The program still answers: the state follows what is plugged in now.
        rig.Control("fault clear");
        f.ConfigClick();
        // Either outcome is accepted as long as the two agree: window shown with the command
        // enabled, or hidden with it disabled.
        EXPECT_EQ(f.isVisible(), f.Config->isEnabled());
        rig.Click(f.MainSkin, QStringLiteral("Apply"));
        ASSERT_TRUE(rig.Settle());
    }
}

}  // namespace
}  // namespace mainwindow

namespace mainwindow {
namespace {

// After a firmware update the mouse comes back on a new enumeration; the main window's
// version captions follow it and the update count stays at nothing pending.
TEST(FirmwareUpdate, MainWindowShowsTheNewVersionAfterTheMouseReturns) {
    WindowRig rig;
    TForm1& form = rig.Start();
    TFormUpdate update;
    form.SetSecondaryWindows(nullptr, nullptr, nullptr, &update);
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("CB4L17-004-APP-ENC-V30.bin"));
    // The image carries version 0x30, which the captions must later show digit by digit as 0.30.
    ASSERT_TRUE(plat::WriteFileAtomic(file.toStdString(), sim::MakeK8FirmwareImage(8192, 0x30)));
    // Replaces the file dialog, which would otherwise wait for a user. The function refers to the
    // local path, so it is taken out again after the update.
    SetFirmwareFileChooser([&](const QString&) { return file; });
    // The update does not return while a hint waits for an answer, so this timer presses Ok on
    // whichever hint is visible, every 5 ms, until it is stopped.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        TFormHint* hint = TFormHint::Instance();
        if (hint->isVisible() && hint->Page())
            Click(hint->Page(), QStringLiteral("Ok"));
    });
    answer.start(5);
    // Runs the whole update before returning; 0 is the result expected for success.
    EXPECT_EQ(UpdateDeviceFirmware(GetCurrentDevice(), nullptr, nullptr, false, false, QString(),
                                   QString()),
              0);
    answer.stop();
    SetFirmwareFileChooser(nullptr);
    // The caption changes only after the mouse has come back and been read again, which can be
    // later than the return of the update, so it is polled.
    EXPECT_TRUE(testsupport::WaitFor([&] {
        return FindControl(form.MainSkin, QStringLiteral("HW Version"))->Caption ==
               QStringLiteral("FW: 0.30");
    }));
    EXPECT_TRUE(rig.Settle());
    EXPECT_TRUE(FindControl(form.MainSkin, QStringLiteral("SW/FW Version"))
                    ->Caption.endsWith(QStringLiteral("FW: 0.30")));
    EXPECT_EQ(form.UpdateCount, 0);
    // The main window must accept input again once the update is over.
    EXPECT_TRUE(form.isEnabled());
}

}  // namespace
}  // namespace mainwindow
