// First arrival, "Hide", unplug and replug, the tray menu and the receiver's reports.
#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "app/main_host.h"
#include "app/main_window.h"
#include "core/k8_ids.h"
#include "core/language_tables.h"
#include "device/device_base.h"
#include "device/device_k8.h"
#include "host/host_services.h"
#include "platform/system/atomic_file.h"
#include "skin/language_notice.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/wait_for.h"

namespace mainwindow {
namespace {

// Drives a started main window through a simulated bus, tray and receiver, and checks what a user
// would notice: the window itself, the tray's icon, hint and menu, and the autostart entry. A test
// makes a WindowRig, takes the form from Start, then either changes the surroundings through the
// rig or calls the form's handlers directly. Results that arrive through the event loop are waited
// for with WaitFor or Settle before they are compared. The later tests turn to the button action
// word, the tick-count timer, and the free host functions that reach whichever main window exists.
TEST(HotPlug, FirstArrivalShowsTheWindowOnceAndUnplugHidesIt) {
    WindowRig rig;
    TForm1& f = rig.Start();
    EXPECT_TRUE(f.isVisible()) << "the first arrival shows the window";
    EXPECT_TRUE(f.Config->isEnabled());
    // The flag is down once the first arrival has used it, which is why the replug below leaves
    // the window hidden.
    EXPECT_FALSE(f.ShowOnFirstArrival);
    EXPECT_TRUE(rig.Tray().Visible());

    rig.UnplugAll();
    EXPECT_FALSE(f.isVisible()) << "pulling the mouse out hides the window";
    EXPECT_FALSE(f.Config->isEnabled());
    // The same gesture opens the window at the end of the test, so here it is the missing device
    // that holds it back.
    rig.Tray().SimulateDoubleClick();
    EXPECT_FALSE(f.isVisible()) << "a double click does nothing without a device";

    rig.PlugNewPair();
    EXPECT_TRUE(f.Config->isEnabled());
    EXPECT_FALSE(f.isVisible()) << "a later arrival does not show the window again";
    // The receiver's arrival is reported while the mouse's initial read runs; that
    // change must not reset the mouse being started.
    EXPECT_EQ(TClassDeviceK8::Instance()->firmwareVersion, 0x18);
    EXPECT_TRUE(TClassDeviceK8::Instance()->IsAvailable(true));

    rig.Tray().SimulateDoubleClick();
    EXPECT_TRUE(f.isVisible());
}

// QIcon has no comparison of its own, so icons are compared as pictures: one size and one pixel
// format, or equal icons could differ in form alone.
QImage IconImage(const QIcon& icon) {
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}
// Loads the expected icon through the same conversion as the tray's, so both sides of a comparison
// are scaled alike. A file that is not there gives a null image.
QImage IconFile(const char* name) {
    return IconImage(QIcon(QString::fromStdString((BuildDataDir() / name).string())));
}

TEST(HotPlug, TrayIconFollowsThePresenceOfTheMouse) {
    WindowRig rig;
    rig.Start();
    // Two null images compare equal, so the file must be known to load before the tray's icon is
    // compared with it.
    ASSERT_FALSE(IconFile("Icon.ico").isNull());
    EXPECT_EQ(IconImage(rig.Tray().Icon()), IconFile("Icon.ico"));
    rig.UnplugAll();
    EXPECT_EQ(IconImage(rig.Tray().Icon()), IconFile("IconUnplug.ico"));
    rig.PlugNewPair();
    EXPECT_EQ(IconImage(rig.Tray().Icon()), IconFile("Icon.ico"));
}

TEST(HotPlug, StartWritesTheDefaultLightSyncFile) {
    WindowRig rig;
    rig.Start();
    // The file is 50 bytes: 48 of settings, then a two-byte checksum.
    std::ifstream in(rig.ConfigDir() / "lightSyncData.bin", std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(bytes.size(), 50u);
    // The checksum is 0x5678 plus the sum of the 48 settings bytes, low byte first. The default
    // bytes add up to 0x0E78, and 0x5678 + 0x0E78 = 0x64F0, stored as F0 64.
    EXPECT_EQ(bytes[48], 0xF0);
    EXPECT_EQ(bytes[49], 0x64);
}

TEST(HotPlug, HideWordKeepsTheWindowHiddenOnArrival) {
    WindowRig rig({QStringLiteral("Hide")});
    TForm1& f = rig.Start();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.Config->isEnabled()) << "only the tray changes";
    // The word holds back the window on arrival, not for good: the menu's entry still opens it.
    f.ConfigClick();
    EXPECT_TRUE(f.isVisible());
}

TEST(HotPlug, TrayMenuShowsConfigSeparatorExitWithLanguageTexts) {
    const struct {
        int language;
        QStringList rows;
    } cases[] = {
        {core::kLanguageEnglish, {"Configuration", "Start with the desktop", "-", "Exit"}},
        {core::kLanguageGerman,
         {QString::fromStdU16String(core::LanguageRow(core::kLanguageGerman, 5)),
          "Mit dem Desktop starten", "-",
          QString::fromStdU16String(core::LanguageRow(core::kLanguageGerman, 6))}},
        {core::kLanguageFrench,
         {QString::fromStdU16String(core::LanguageRow(core::kLanguageFrench, 5)),
          QString::fromUtf8("Démarrer avec le bureau"), "-",
          QString::fromStdU16String(core::LanguageRow(core::kLanguageFrench, 6))}},
    };
    // Each language gets a rig of its own, so its menu is built afresh and no text is left over
    // from the case before.
    for (const auto& c : cases) {
        WindowRig rig;
        TForm1& f = rig.Start();
        CurrentLanguage().SetOffered(c.language, true);
        CurrentLanguage().Choose(-1, c.language);
        // The test sets the language itself instead of going through the form, so it also sends
        // the notice that makes the menu take the new texts.
        AnnounceLanguageChange(&f);
        QStringList visible;
        // Hidden actions are skipped, so the rows are what a user sees, in order, with a dash for
        // a separator.
        for (QAction* a : f.TntPopupMenuTrayIcon->actions()) {
            if (a->isVisible())
                visible << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        EXPECT_EQ(visible, c.rows) << "language " << c.language;
        EXPECT_EQ(rig.Tray().Menu(), f.TntPopupMenuTrayIcon);
        EXPECT_TRUE(rig.Tray().Enabled());
    }
}

TEST(HotPlug, StartWithTheDesktopWritesAndRemovesTheAutostartEntry) {
    WindowRig rig;
    TForm1& f = rig.Start();
    // The entry lies below the rig's own root, so what is checked here is not the autostart folder
    // of whoever runs the test.
    const auto entry = rig.Root() / "xdg-config" / "autostart" / "harrow800.desktop";
    ASSERT_NE(f.StartWithDesktop, nullptr);
    EXPECT_TRUE(f.StartWithDesktop->isCheckable());
    EXPECT_FALSE(f.StartWithDesktop->isChecked()) << "off by default";
    EXPECT_FALSE(std::filesystem::exists(entry));

    // trigger() flips a checkable action and emits its signals as a click in the menu would, so
    // tick and file change through the same path.
    f.StartWithDesktop->trigger();
    EXPECT_TRUE(f.StartWithDesktop->isChecked());
    const std::string text = plat::ReadTextFile(entry).value_or("");
    // The newline in the search text matters: Hide must be the last word of its line, so that a
    // start with the desktop stays in the tray.
    EXPECT_NE(text.find(" Hide\n"), std::string::npos) << text;

    // Switched off by the desktop's own settings: the menu shows it when it opens.
    std::ofstream(entry, std::ios::app) << "Hidden=true\n";
    // No menu pops up in the test, so the signal is emitted by hand. The tick goes off although
    // the file still exists, because the entry now says Hidden=true.
    Q_EMIT f.TntPopupMenuTrayIcon->aboutToShow();
    EXPECT_FALSE(f.StartWithDesktop->isChecked());
    f.StartWithDesktop->trigger();
    EXPECT_TRUE(f.StartWithDesktop->isChecked()) << "checking it again writes a fresh entry";
    // Equality with the first text shows that the file was written anew: the appended Hidden line
    // is gone.
    EXPECT_EQ(plat::ReadTextFile(entry).value_or(""), text);

    f.StartWithDesktop->trigger();
    EXPECT_FALSE(f.StartWithDesktop->isChecked());
    EXPECT_FALSE(std::filesystem::exists(entry));

    // The next start finds the entry it left.
    f.StartWithDesktop->trigger();
    // The restarted window is used through the new reference from here on. Its tick can only come
    // from the file, since nothing in this run has switched it on.
    TForm1& again = rig.Restart();
    EXPECT_TRUE(again.StartWithDesktop->isChecked());
}

TEST(HotPlug, TrayTakesTheIconThemesIconWhenTheDesktopHasOne) {
    QTemporaryDir themes;
    const auto hicolor = std::filesystem::path(themes.path().toStdString()) / "hicolor";
    std::filesystem::create_directories(hicolor / "32x32" / "apps");
    // The index makes the folder a theme Qt can search. Its one directory has the fixed size 32,
    // the size IconImage asks for, so the picture is compared unscaled.
    std::ofstream(hicolor / "index.theme")
        << "[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\n"
           "Type=Fixed\n";
    // Any picture unlike the data folder's icon proves where the tray's came from.
    QImage mark(32, 32, QImage::Format_ARGB32);
    mark.fill(QColor(0, 200, 0));
    ASSERT_TRUE(mark.save(QString::fromStdString((hicolor / "32x32/apps/harrow800.png").string())));

    WindowRig rig;
    // Search path and theme name are set before Start, because the tray picks its icon while the
    // window starts.
    QIcon::setThemeSearchPaths({themes.path()});
    // The theme name belongs to the whole process. It is kept here and put back at the end, so
    // later tests look up icons under the name they had.
    const QString savedTheme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("hicolor"));
    rig.Start();
    EXPECT_EQ(IconImage(rig.Tray().Icon()), mark.convertToFormat(QImage::Format_ARGB32));
    rig.UnplugAll();
    EXPECT_EQ(IconImage(rig.Tray().Icon()), IconFile("IconUnplug.ico"))
        << "the theme has no unplugged icon";
    QIcon::setThemeName(savedTheme);
}

// A block of one receiver report as the listener hands it on.
RawHidBlock ReceiverBlock(uint8_t code, uint8_t value, uint16_t pid = core::K8MouseProductId) {
    RawHidBlock b;
    b.dwSizeHid = 7;
    b.dwCount = 1;
    // Seven bytes: report id, vendor and product of the mouse (low byte first, so 0x1234 travels
    // as 34 12), event code and value.
    b.bRawData = {core::K8ReceiverReportId,
                  static_cast<uint8_t>(core::MouseVendorId),
                  static_cast<uint8_t>(core::MouseVendorId >> 8),
                  static_cast<uint8_t>(pid),
                  static_cast<uint8_t>(pid >> 8),
                  code,
                  value};
    return b;
}

// The sender carries the receiver's product id, while the block it sends names the mouse. The two
// are checked separately below.
RawInputDevice Receiver() {
    return RawInputDevice{1, core::MouseVendorId, core::K8ReceiverProductId};
}

TEST(Receiver, BatteryReportsGoToTheTrayHintWhileTheMouseIsNotOnTheCable) {
    WindowRig rig;
    TForm1& f = rig.Start();
    // The mouse is on the cable: battery reports do not count.
    f.WmInputHidDataIn(Receiver(), ReceiverBlock(core::K8ReceiverBatteryEvent, 0x85));
    EXPECT_EQ(rig.Tray().Hint(), QStringLiteral("Nyxon Harrow 800"));

    rig.UnplugAll();
    f.WmInputHidDataIn(Receiver(), ReceiverBlock(core::K8ReceiverBatteryEvent, 0x85));
    // The value 0x85 shows as 5%, so the top bit is not part of the percentage: 0x85 less 0x80 is
    // 5.
    EXPECT_EQ(rig.Tray().Hint(), QStringLiteral("Nyxon Harrow 800\nBAT: 5%"));
    // This report takes the battery line away again, which gives the two refusals below a plain
    // hint to start from: an accepted 40 would be seen.
    f.WmInputHidDataIn(Receiver(), ReceiverBlock(0xFF, 0));
    EXPECT_EQ(rig.Tray().Hint(), QStringLiteral("Nyxon Harrow 800"));
    // Another device's ids leave the hint alone, a foreign sender is not listened to.
    f.WmInputHidDataIn(Receiver(), ReceiverBlock(core::K8ReceiverBatteryEvent, 40, 0x1234));
    EXPECT_EQ(rig.Tray().Hint(), QStringLiteral("Nyxon Harrow 800"));
    f.WmInputHidDataIn(RawInputDevice{1, core::MouseVendorId, 0x1111},
                       ReceiverBlock(core::K8ReceiverBatteryEvent, 40));
    EXPECT_EQ(rig.Tray().Hint(), QStringLiteral("Nyxon Harrow 800"));
}

TEST(Receiver, SimulatedReceiverBatteryReachesTheHint) {
    WindowRig rig;
    TForm1& f = rig.Start();
    rig.Control("wireless");
    // The change of the bus is not immediate, so it is polled. Only the receiver's id may be left
    // before the battery is set.
    ASSERT_TRUE(testsupport::WaitFor([&] { return rig.Bus().PluggedIds().size() == 1; }))
        << "the mouse leaves the bus, the receiver stays";
    ASSERT_TRUE(rig.Settle());
    rig.Control("battery 37");
    TClassDevice* d = GetDevice(0);
    ASSERT_NE(d, nullptr);
    // Either state is allowed after the switch to wireless, and each has its own rule: the plain
    // hint while the device counts as connected, the reported 37% when it does not.
    if (d->IsConnected())
        EXPECT_EQ(rig.Tray().Hint(), QStringLiteral("Nyxon Harrow 800"))
            << "connected through the receiver: the device reports for itself";
    else
        EXPECT_TRUE(testsupport::WaitFor([&] {
            return rig.Tray().Hint() == QStringLiteral("Nyxon Harrow 800\nBAT: 37%");
        })) << rig.Tray().Hint().toStdString();
    (void)f;
}

// The word's low byte holds bit 7 for an action, bit 6 for text instead of program, and the button
// below them; the device index starts at bit 8. So 0x81 is the program of button 1, 0xC1 its text,
// and 0x81 | (5 << 8) = 0x581 asks for device 5.
TEST(ButtonAction, MessagesWithoutTheActionBitOrAForeignHandleAreIgnored) {
    WindowRig rig;
    TForm1& f = rig.Start();
    EXPECT_FALSE(f.ButtonActionMessage(0x01, GetApplicationHandle())) << "bit 7 clear";
    EXPECT_FALSE(f.ButtonActionMessage(0x81, GetApplicationHandle() + 1));
    EXPECT_FALSE(f.ButtonActionMessage(0x81 | (5 << 8), GetApplicationHandle())) << "no device 5";
    // Both top bits are set as in 0xC1, which is accepted below. What differs is the lower six
    // bits, 0x31 against 0x01.
    EXPECT_FALSE(f.ButtonActionMessage(0xF1, GetApplicationHandle()));
    // A button without a program or text assigned opens and types nothing (the fakes
    // abort when used unasked).
    EXPECT_TRUE(f.ButtonActionMessage(0x81, GetApplicationHandle()));
    EXPECT_TRUE(f.ButtonActionMessage(0xC1, GetApplicationHandle()));
}

}  // namespace
}  // namespace mainwindow

namespace mainwindow {
namespace {

TEST(TickCount, ALockedWindowRetriesEverySecondUntilTheLockEnds) {
    WindowRig rig;
    TForm1& f = rig.Start();
    ASSERT_TRUE(f.TimerLightSyncSetTickCount->isActive());
    EXPECT_EQ(f.TimerLightSyncSetTickCount->interval(), 10000);
    SetMainFormEnabled(false);
    // The handler is called directly, so the test need not wait ten seconds for the timer.
    f.TimerLightSyncSetTickCountTimer();
    EXPECT_EQ(f.TimerLightSyncSetTickCount->interval(), 1000);
    EXPECT_TRUE(f.TimerLightSyncSetTickCount->isActive());
    // A second tick under the lock keeps the short interval, and the first one after the lock
    // restores the ten seconds.
    f.TimerLightSyncSetTickCountTimer();
    EXPECT_EQ(f.TimerLightSyncSetTickCount->interval(), 1000);
    SetMainFormEnabled(true);
    f.TimerLightSyncSetTickCountTimer();
    EXPECT_EQ(f.TimerLightSyncSetTickCount->interval(), 10000);
    EXPECT_TRUE(f.TimerLightSyncSetTickCount->isActive());
}

}  // namespace
}  // namespace mainwindow

namespace mainwindow {
namespace {

// Clears the whole slot first, so a shorter text leaves no tail of the old one and ends in a zero.
// The text must be shorter than the slot, as the copy goes by the text's length.
void Put(std::span<char16_t> slot, std::u16string_view text) {
    std::fill(slot.begin(), slot.end(), u'\0');
    std::copy(text.begin(), text.end(), slot.begin());
}

TEST(ButtonAction, AButtonTypesItsTextOrLaunchesItsProgram) {
    WindowRig rig;
    rig.Start();
    auto* k8 = TClassDeviceK8::Instance();
    ASSERT_NE(k8, nullptr);
    // A reference to the active profile's image: the texts below are put straight into what the
    // button actions read, with no transfer to the mouse.
    core::ProfileImage& active = k8->Profile(k8->activeProfile);
    Put(active.sendTexts[1], u"gg wp \u00e4");
    Put(active.launchPaths[2], u"/usr/bin/true");
    // Both fakes must be unlocked before the first event, since they abort on a use nobody
    // announced.
    rig.Typer().AllowTyping();
    rig.Opener().AllowOpening();

    // From the mouse itself: a button event report (bit 6: send the text of button 1).
    rig.Control("button 0xC1");
    EXPECT_TRUE(testsupport::WaitFor([&] { return !rig.Typer().Typed().empty(); }));
    // And posted the way the receiver's events are.
    PostButtonAction(0x82, k8);
    EXPECT_TRUE(testsupport::WaitFor([&] { return !rig.Opener().Opened().empty(); }));
    // Settling first lets a late duplicate arrive, so the comparison of the whole lists also shows
    // that each action ran once.
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.Typer().Typed(), (std::vector<QString>{QStringLiteral("gg wp \u00e4")}));
    EXPECT_EQ(rig.Opener().Opened(), (std::vector<QString>{QStringLiteral("/usr/bin/true")}));

    // A session that cannot type says so in the log.
    rig.Typer().AllowTyping(false);
    PostButtonAction(0xC1, k8);
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return rig.Logged(QStringLiteral("could not be typed")); }));
}

}  // namespace
}  // namespace mainwindow

namespace mainwindow {
namespace {

TEST(HostServices, TheMainWindowServicesReachTheWindowAndAnswerNeutrallyWithout) {
    // These calls are made with no window alive and must give null or zero, and SendTickCount must
    // simply return.
    EXPECT_EQ(GetMainForm(), nullptr);
    EXPECT_EQ(GetLightSyncDeviceMask(), 0);
    EXPECT_EQ(GetLightSyncData(), nullptr);
    SendTickCount(-1);
    {
        // The inner block ends the window's life, so that the last check finds the services back
        // at their neutral answer.
        WindowRig rig;
        TForm1& f = rig.Start();
        EXPECT_EQ(GetMainForm(), &f);
        // The data is the window's own structure, not a copy of it.
        EXPECT_EQ(GetLightSyncData(), &f.LightSync);
        // The K8 does not synchronise its lighting.
        EXPECT_EQ(GetLightSyncDeviceMask(), 0);
        ::SetUpdateAvailable(1);
        EXPECT_EQ(f.UpdateCount, 1);
    }
    EXPECT_EQ(GetMainForm(), nullptr);
}

}  // namespace
}  // namespace mainwindow
