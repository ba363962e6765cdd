/*
 * Checks that a tray icon keeps its state with no tray present, that it drops a destroyed menu,
 * and that the fake icon passes on double clicks only while enabled. Each test builds its own
 * icon, so no state carries over.
 */
#include "platform/widgets/tray_icon.h"

#include <gtest/gtest.h>

#include <QMenu>

#include "tests/support/test_app.h"

namespace {

TEST(SystemTrayIcon, StateStaysReadableWithoutATray) {
    TestApp();
    auto tray = plat::MakeSystemTrayIcon();
    EXPECT_FALSE(tray->TrayAvailable());  // offscreen has none
    EXPECT_FALSE(tray->Visible());
    EXPECT_FALSE(tray->Enabled());

    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    tray->SetIcon(QIcon(pixmap));
    tray->SetHint("Nyxon Harrow 800\nBAT: 5%");
    QMenu menu;
    tray->SetMenu(&menu);
    tray->SetVisible(true);
    tray->SetEnabled(true);

    EXPECT_EQ(tray->Hint(), "Nyxon Harrow 800\nBAT: 5%");
    EXPECT_FALSE(tray->Icon().isNull());
    EXPECT_EQ(tray->Menu(), &menu);
    EXPECT_TRUE(tray->Visible());
    EXPECT_TRUE(tray->Enabled());
}

TEST(SystemTrayIcon, ForgetsAMenuThatWasDeleted) {
    TestApp();
    auto tray = plat::MakeSystemTrayIcon();
    {
        // The inner scope destroys the menu while the icon still refers to it and is enabled.
        QMenu menu;
        tray->SetMenu(&menu);
        tray->SetEnabled(true);
    }
    EXPECT_EQ(tray->Menu(), nullptr);
    // Disabling has to work with the menu already gone.
    tray->SetEnabled(false);
}

TEST(FakeTrayIcon, DoubleClickOnlyWhileEnabled) {
    plat::FakeTrayIcon tray;
    int clicks = 0;
    tray.OnDoubleClick = [&] { ++clicks; };
    tray.SimulateDoubleClick();
    EXPECT_EQ(clicks, 0);
    tray.SetEnabled(true);
    tray.SimulateDoubleClick();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
