// The profile selector by pointer clicks: after every pick from its menu and after "SAVE"
// it names the profile the pages show, and "SAVE" makes that profile the active one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <memory>

#include "core/ini_file.h"
#include "device/device_base.h"
#include "platform/system/atomic_file.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/pointer_clicks/pointer.h"

namespace mainwindow {
namespace {

// Clicks the item with this tag in the next menu that opens; a watchdog closes a menu
// still open after some seconds.
void PickFromNextMenu(int tag) {
    auto* poll = new QTimer;
    poll->start(30);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tag, ticks] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) {
            if (++*ticks > 150)
                poll->deleteLater();
            return;
        }
        poll->deleteLater();
        for (QAction* a : menu->actions()) {
            if (a->data().toInt() == tag && !a->isSeparator()) {
                ClickAt(menu->mapToGlobal(menu->actionGeometry(a).center()));
                break;
            }
        }
        QTimer::singleShot(5000, menu, [menu] { menu->close(); });
    });
}

TEST(ProfileSelector, NamesTheShownProfileAfterEveryPickAndSave) {
    WindowRig rig;
    TForm1& f = rig.Start();
    ASSERT_TRUE(WaitActive(f));
    TClassDevice* d = GetDevice(0);
    ASSERT_EQ(d->activeProfile, 0);
    TSkinButton* selector = FindControl(f.MainSkin, QStringLiteral("Profile Select"));
    ASSERT_NE(selector, nullptr);
    const auto activeInFile = [&] {
        const auto text = plat::ReadTextFile(rig.ConfigDir() / "Config_K8.ini");
        // A missing file counts as profile 0, as the program reads it.
        return text ? core::IniFile::Parse(*text).ReadString("Setting", "ActiveProfile", "")
                    : std::string("0");
    };
    const auto click = [&](const char* name) {
        ClickAt(PagePoint(f.MainSkin, FindControl(f.MainSkin, QLatin1String(name))->HitArea));
    };

    struct Step {
        int pick;         // the menu item picked, or -1 for "SAVE"
        int shown;        // the profile the pages show then
        const char* ini;  // ActiveProfile in the file then
    } steps[] = {{1, 1, "0"}, {-1, 1, "1"}, {0, 0, "1"}, {-1, 0, "0"}, {3, 3, "0"}};
    for (const Step& s : steps) {
        if (s.pick >= 0) {
            PickFromNextMenu(s.pick);
            click("Profile Select");
        } else {
            click("Apply");
        }
        EXPECT_TRUE(WaitFor([&] { return d->shownProfile == s.shown; }, 3000)) << "pick " << s.pick;
        EXPECT_TRUE(WaitFor([&] { return activeInFile() == s.ini; }, 3000))
            << "pick " << s.pick << ": ActiveProfile=" << activeInFile();
        EXPECT_EQ(selector->Caption, QStringLiteral("PROFILE%1").arg(s.shown + 1))
            << "pick " << s.pick;
    }
}

}  // namespace
}  // namespace mainwindow
