// Closing a modal box under a bare X server (no window manager): the focus must come back
// to the main window, or the next click on a skin control is lost.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include "controls/hint_window.h"
#include "device/device_base.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/pointer_clicks/pointer.h"

namespace mainwindow {
namespace {

// X windows whose name is exactly `name`.
QStringList WindowsNamed(const QString& name) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
            {QStringLiteral("search"), QStringLiteral("--name"),
             QLatin1Char('^') + QRegularExpression::escape(name) + QLatin1Char('$')});
    p.waitForFinished(5000);
    return QString::fromLocal8Bit(p.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(DialogFocus, AfterTheResetBoxIsCancelledOneClickOnATabSwitchesThePage) {
    WindowRig rig;
    TForm1& f = rig.Start();
    ASSERT_TRUE(WaitActive(f));
    // The window is found by the product's name, not by an instance marker.
    EXPECT_TRUE(
        WindowsNamed(QStringLiteral("Nyxon Harrow 800")).contains(QString::number(f.winId())));

    struct Box {
        bool seen = false;
        bool transient = false;
        QString title;
    } box;
    QTimer watch;
    watch.start(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TFormHint* hint = TFormHint::Instance();
        TSkin* page = hint->Page();
        if (box.seen || page == nullptr || !hint->isVisible() || !hint->isActiveWindow())
            return;
        box.seen = true;
        box.transient = hint->windowHandle() != nullptr &&
                        hint->windowHandle()->transientParent() == f.windowHandle();
        box.title = hint->windowTitle();
        ClickAt(PagePoint(page, FindControl(page, QStringLiteral("Cancel"))->HitArea));
    });
    ClickAt(
        PagePoint(f.MainSkin, FindControl(f.MainSkin, QStringLiteral("RESET DEFAULT"))->HitArea));
    ASSERT_TRUE(WaitFor([&] { return box.seen && !TFormHint::Instance()->isVisible(); }, 5000));
    watch.stop();
    EXPECT_TRUE(box.transient) << "the box belongs to the main window";
    EXPECT_EQ(box.title, QStringLiteral("Default"));

    TClassDevice* d = GetDevice(0);
    const int target = d->currentPage == 1 ? 2 : 1;
    const QString tab = QStringLiteral("Page%1").arg(target + 1);
    ClickAt(PagePoint(f.MainSkin, FindControl(f.MainSkin, tab)->HitArea));
    EXPECT_TRUE(WaitFor([&] { return d->currentPage == target; }))
        << "the first click after the box was lost";
}

}  // namespace
}  // namespace mainwindow
