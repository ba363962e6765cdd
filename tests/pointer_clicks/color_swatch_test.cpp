// The colour chooser's standard swatches under real clicks: each shows its colour on the
// screen, and a click on one (in standard mode) makes that colour the stage's colour.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "components/CenterEdit.h"
#include "core/color_choice.h"
#include "device/device_base.h"
#include "device/pages/k8_pages.h"
#include "dialogs/color_page.h"
#include "platform/widgets/color_field.h"
#include "platform/widgets/hue_bar.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/pointer_clicks/pointer.h"

namespace mainwindow {
namespace {

// Reads the pixel from the screen itself (window 0), not from a widget's own rendering, so a
// swatch that is covered or not painted on the screen does not pass.
QColor ScreenPixel(const QPoint& at) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

// Red sits in the low byte: 0x00FF8040 becomes red 0x40, green 0x80, blue 0xFF.
QColor Of(uint32_t colorRef) {
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

TEST(ColorSwatches, ShowTheirColoursAndAClickPicksOne) {
    WindowRig rig;
    TForm1& f = rig.Start();
    ASSERT_TRUE(WaitActive(f));
    f.ShowPage(kK8PageDpi);
    TSkin* dpi = GetDevice(0)->pages[kK8PageDpi];
    // Comes to 13: after Apply, bytes 13, 14 and 15 of the memory are compared with red, green and
    // blue.
    constexpr std::size_t kStage2Colour = 6 + 5 * 1 + 2;

    struct Seen {
        bool open = false;
        QColor shown[core::kStandardSwatchCount];
        uint32_t picked = 0;
    } seen;
    TFormEdit& edit = rig.Edit();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { edit.Finish(2); });
    QTimer watch;
    watch.start(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TSkin* page = edit.Page();
        if (seen.open || page == nullptr || !edit.isVisible() || !edit.isActiveWindow())
            return;
        // Set before the first wait: the timer still ticks every 20 ms while events are handled,
        // and a second entry would repeat the clicks.
        seen.open = true;
        watchdog.start(10000);
        auto at = [&](const QString& name) {
            return PagePoint(page, FindControl(page, name)->HitArea);
        };
        ClickAt(at(QStringLiteral("standard color")));
        // The swatches are read once standard mode is on; Colors() is tested for null before its
        // mode is looked at.
        WaitFor([&] { return edit.Colors() && edit.Colors()->choice.customMode == 0; });
        for (int i = 0; i < core::kStandardSwatchCount; ++i)
            seen.shown[i] = ScreenPixel(at(QStringLiteral("[%1][%2]").arg(i / 8).arg(i % 8)));
        // Swatch names are row and column in rows of eight, so [1][2] is 1 * 8 + 2 = 10, the index
        // awaited next and checked at the end.
        ClickAt(at(QStringLiteral("[1][2]")));
        WaitFor([&] { return edit.Colors()->choice.standardIndex == 10; });
        // With HARROW_RENDER_DIR set the screen is saved there for a look, once painted.
        if (const char* dir = std::getenv("HARROW_RENDER_DIR")) {
            // The condition is never true, so this is a plain 300 ms pause for painting.
            WaitFor([] { return false; }, 300);
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QString::fromLocal8Bit(dir) + QStringLiteral("/color_swatches_screen.png"));
        }
        seen.picked = edit.Colors()->choice.color;
        ClickAt(at(QStringLiteral("Ok")));
    });
    ClickAt(PagePoint(dpi, FindControl(dpi, QStringLiteral("DPI2 Color"))->HitArea));
    // The chooser is also invisible before it opens, so seen.open has to hold too.
    ASSERT_TRUE(WaitFor([&] { return seen.open && !edit.isVisible(); }, 15000));
    watch.stop();
    // A single-shot timer goes inactive when it fires; still active means the steps closed the
    // chooser themselves.
    ASSERT_TRUE(watchdog.isActive()) << "the chooser had to be ended by the watchdog";
    watchdog.stop();

    for (int i = 0; i < core::kStandardSwatchCount; ++i) {
        EXPECT_EQ(seen.shown[i], Of(core::kStandardColors[static_cast<std::size_t>(i)]))
            << "swatch " << i << " shows " << seen.shown[i].name().toStdString();
    }
    EXPECT_EQ(seen.picked, core::kStandardColors[10]);
    rig.Click(f.MainSkin, QStringLiteral("Apply"));
    EXPECT_TRUE(rig.Settle());
    const auto memory = rig.Memory();
    const uint32_t c = core::kStandardColors[10];
    EXPECT_EQ(memory[kStage2Colour], c & 0xFF);
    EXPECT_EQ(memory[kStage2Colour + 1], (c >> 8) & 0xFF);
    EXPECT_EQ(memory[kStage2Colour + 2], (c >> 16) & 0xFF);
}

}  // namespace
}  // namespace mainwindow
