// The main window as it is drawn offscreen: its size, the look of the selected tab, the
// update badge and the texts of the chosen language, read back from the window's pixels.
// With HARROW_RENDER_DIR set the faces are also saved there for a look.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <optional>

#include "app/main_window.h"
#include "device/device_base.h"
#include "device/pages/k8_pages.h"
#include "platform/ui/event_pump.h"
#include "skin/bitmap_loader.h"
#include "skin/skin.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/menu_picker.h"

namespace mainwindow {
namespace {

// Colours as 0xRRGGBB: a skin colour, and a window pixel without its alpha.
QRgb Rgb(TColorRef c) {
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c)) & 0xFFFFFF;
}
QRgb At(const QImage& face, QPoint p) {
    return face.pixel(p) & 0xFFFFFF;
}

void Save(const QImage& image, const char* name) {
    if (const char* dir = std::getenv("HARROW_RENDER_DIR"))
        image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
}

SkinRect RectOf(TSkin* page, const char* name) {
    const TSkinButton* c = FindControl(page, QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c ? c->Rect : SkinRect{};
}

// The first point of a w x h area, outside the part skip, where two looks differ.
std::optional<QPoint> Differing(const Bitmap24& a, QPoint inA, const Bitmap24& b, QPoint inB, int w,
                                int h, const QRect& skip) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!skip.contains(x, y) &&
                a.Pixel(inA.x() + x, inA.y() + y) != b.Pixel(inB.x() + x, inB.y() + y))
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// Whether the part of a control shows the picture painted into the control, pixel for pixel.
bool ShowsPicture(const QImage& face, const Bitmap24& picture, const SkinRect& control,
                  const SkinRect& part) {
    for (int y = part.top; y < part.bottom; ++y) {
        for (int x = part.left; x < part.right; ++x) {
            if (At(face, {x, y}) != Rgb(picture.Pixel(x - control.left, y - control.top)))
                return false;
        }
    }
    return true;
}

bool SameRegion(const QImage& a, const QImage& b, const SkinRect& r) {
    const QRect q(r.left, r.top, r.Width(), r.Height());
    return a.copy(q) == b.copy(q);
}

TEST(MainWindowRender, TheWindowShowsTheStateOfItsControls) {
    WindowRig rig;
    TForm1& f = rig.Start();
    ASSERT_TRUE(f.isVisible());
    TSkin* skin = f.MainSkin;
    ASSERT_NE(skin, nullptr);
    // The pristine looks, before the window copies pictures into them.
    const Bitmap24 normal = skin->Normal->ToBitmap();
    const Bitmap24 down = skin->Down->ToBitmap();

    const QImage en = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
    Save(en, "main_en.png");
    EXPECT_EQ(en.size(), QSize(960, 640));
    EXPECT_EQ(en.size(), QSize(normal.Width(), normal.Height()));

    // The selected page's tab shows the down look, the others the normal one.
    for (int page = 0; page < 4; ++page) {
        f.ShowPage(page);
        const QImage face = f.grab().toImage();
        Save(face, ("main_en_page" + std::to_string(page) + ".png").c_str());
        for (int tab = 0; tab < 4; ++tab) {
            const std::string name = "Page" + std::to_string(tab + 1);
            const SkinRect r = RectOf(skin, name.c_str());
            // Clear of the centred caption: the left quarter only.
            const QPoint origin(r.left, r.top);
            const auto at = Differing(normal, origin, down, origin, r.Width() / 4, r.Height(), {});
            ASSERT_TRUE(at) << name << ": the tab looks alike in both states";
            const QPoint p(r.left + at->x(), r.top + at->y());
            const Bitmap24& look = tab == page ? down : normal;
            EXPECT_EQ(At(face, p), Rgb(look.Pixel(p.x(), p.y())))
                << "page " << page << ", " << name;
        }
    }
    f.ShowPage(0);

    // A waiting update swaps the update tool's picture for the one with the badge and puts
    // the count into its text area.
    const std::filesystem::path skins = std::filesystem::path(HARROW_BUILD_DATA_DIR) / "skins";
    const auto plain = LoadSkinBitmap(skins / "Main_UpdateToolButton_normal.bmp");
    const auto badge = LoadSkinBitmap(skins / "Main_UpdateToolButton-1_normal.bmp");
    ASSERT_TRUE(plain && badge);
    const TSkinButton* toolControl = FindControl(skin, QStringLiteral("Update Tool"));
    ASSERT_NE(toolControl, nullptr);
    const SkinRect tool = toolControl->Rect;
    const SkinRect text = toolControl->TextRect;
    const QRect textInTool(text.left - tool.left, text.top - tool.top, text.Width(), text.Height());
    const auto at = Differing(*plain, {}, *badge, {}, tool.Width(), tool.Height(), textInTool);
    ASSERT_TRUE(at) << "the badge picture looks like the plain one";
    const QPoint p(tool.left + at->x(), tool.top + at->y());
    const QImage before = f.grab().toImage();
    f.SetUpdateAvailable(2);
    const QImage after = f.grab().toImage();
    Save(after, "main_update.png");
    EXPECT_EQ(At(before, p), Rgb(plain->Pixel(at->x(), at->y())));
    EXPECT_EQ(At(after, p), Rgb(badge->Pixel(at->x(), at->y())));
    EXPECT_FALSE(ShowsPicture(after, *badge, tool, text)) << "no count on the badge";
    f.SetUpdateAvailable(0);
    const QImage cleared = f.grab().toImage();
    EXPECT_EQ(At(cleared, p), Rgb(plain->Pixel(at->x(), at->y())))
        << "the badge stays after the update";
    EXPECT_TRUE(ShowsPicture(cleared, *plain, tool, text)) << "the count stays";

    // German changes the captions, not the pictures.
    f.SelectLanguage(4);
    const QImage de = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
    Save(de, "main_de.png");
    EXPECT_FALSE(SameRegion(en, de, RectOf(skin, "Page1"))) << "the first tab keeps its text";
    EXPECT_TRUE(SameRegion(en, de, RectOf(skin, "Device Image")));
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
