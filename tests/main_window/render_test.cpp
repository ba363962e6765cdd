// Renders the main window offscreen in English and German for a look at the result.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "app/main_window.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"
#include "tests/main_window/main_window_fixture.h"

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
