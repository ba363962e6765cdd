// Renders the main window offscreen in English and German for a look at the result.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTimer>

#include "app/main_window.h"
#include "device/device_base.h"
#include "device/k8_pages.h"
#include "platform/ui/event_pump.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/menu_picker.h"

namespace mainwindow {
namespace {

TEST(MainWindowRender, EnglishAndGermanFacesAreDrawn) {
    WindowRig rig;
    TForm1& f = rig.Start();
    ASSERT_TRUE(f.isVisible());
    const char* out = std::getenv("HARROW_RENDER_DIR");
    const QImage en = f.grab().toImage();
    EXPECT_EQ(en.size(), QSize(960, 640));
    if (out)
        en.save(QString::fromLocal8Bit(out) + QStringLiteral("/main_en.png"));
    f.SetUpdateAvailable(2);
    if (out)
        f.grab().toImage().save(QString::fromLocal8Bit(out) + QStringLiteral("/main_update.png"));
    f.SetUpdateAvailable(0);
    f.SelectLanguage(4);
    const QImage de = f.grab().toImage();
    if (out)
        de.save(QString::fromLocal8Bit(out) + QStringLiteral("/main_de.png"));
    EXPECT_NE(en, de) << "German texts change the face";
    for (int page = 0; page < 4; ++page) {
        f.ShowPage(page);
        if (out)
            f.grab().toImage().save(QString::fromLocal8Bit(out) +
                                    QStringLiteral("/main_de_page%1.png").arg(page));
    }
}

}  // namespace
}  // namespace mainwindow

namespace mainwindow {
namespace {

// The button menu with its Multimedia submenu open, and each dialog a pick opens.
TEST(MainWindowRender, ButtonMenuAndAssignmentDialogsAreDrawn) {
    WindowRig rig;
    TForm1& f = rig.Start();
    f.ShowPage(kK8PageAssignment);
    const QString out = QString::fromLocal8Bit(qgetenv("HARROW_RENDER_DIR"));
    TSkin* page = GetDevice(0)->pages[kK8PageAssignment];
    auto save = [&](QWidget* w, const QString& name) {
        const QImage image = w->grab().toImage();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        if (!out.isEmpty())
            image.save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
    };
    testmenu::PickFromNextPopup([&](QMenu* menu) -> QAction* {
        QMenu* media = testmenu::FindItem(menu, QStringLiteral("MultiMedia"))->menu();
        testmenu::ClickItem(menu, media->menuAction());
        plat::WaitUntil([&] { return media->isVisible(); }, 2000);
        media->setActiveAction(media->actions().value(2));
        QApplication::processEvents();
        save(menu, QStringLiteral("button_menu"));
        save(media, QStringLiteral("button_menu_multimedia"));
        return nullptr;
    });
    rig.Click(page, QStringLiteral("Btn2"));

    const struct {
        const char* item;
        bool setup;
    } dialogs[] = {{"AssignLaunch", false},
                   {"AssignString", false},
                   {"HotKey", true},
                   {"MouseBtnRepeat", true},
                   {"KeyboardRepeat", true}};
    for (const auto& d : dialogs) {
        QWidget* window = d.setup ? static_cast<QWidget*>(&rig.Setup()) : &rig.Edit();
        bool shown = false;
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [&, timer, window] {
            const bool running = d.setup ? rig.Setup().Running() : rig.Edit().Running();
            if (!running)
                return;
            timer->stop();
            timer->deleteLater();
            shown = true;
            save(window, QString::fromLatin1(d.item));
            window->close();
        });
        timer->start();
        testmenu::PickFromNextPopup(
            [&](QMenu* menu) { return testmenu::FindItem(menu, QLatin1String(d.item)); });
        rig.Click(page, QStringLiteral("Btn2"));
        EXPECT_TRUE(shown) << d.item;
    }
}

}  // namespace
}  // namespace mainwindow
