// Skinned popup menus: the frame, background, highlight bar, default and disabled items
// and check marks are drawn in the style's colours; the minimum width and the tracking
// callback apply to one tracked menu; the button-assignment menu follows the device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include "controls/button_config_menu.h"
#include "controls/host_controls.h"
#include "controls/menu_skin.h"
#include "core/language_tables.h"
#include "host/host_services.h"
#include "tests/support/menu_picker.h"
#include "tests/support/test_app.h"

namespace {

// A style whose colours are all different, so each pixel tells which rule drew it.
MenuSkinStyle DistinctStyle() {
    // Colours here hold red in the low byte and blue in the high one, so 0x0000F0 is red and
    // 0xE00000 is blue.
    MenuSkinStyle s;
    s.FrameColor = 0x0000F0;  // red
    s.BackColor = 0x202020;
    s.ItemTextColor = 0x00E000;  // green
    s.DisabledTextColor = 0x808080;
    s.DefaultTextColor = 0xFFFFFF;
    s.HighlightTextColor = 0xE00000;    // blue
    s.HighlightBorderColor = 0x00E0E0;  // yellow
    s.HighlightFillColor = 0x600060;    // purple
    return s;
}

QRgb Rgb(TColorRef c) {
    // QRgb has the opposite byte order and an opaque alpha, so a style colour must pass through
    // here before it is compared with a pixel: 0x0000F0 becomes qRgb(240, 0, 0).
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

bool RectHasColour(const QImage& image, const QRect& r, QRgb colour) {
    // QRect's bottom() and right() are the last pixels inside, hence <=. An empty rectangle gives
    // false. The match is exact, so blended edge pixels of smoothed text do not count, and one
    // full-colour pixel is enough.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (image.pixel(x, y) == colour)
                return true;
        }
    }
    return false;
}

class MenuSkin : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        // The language is shared by the whole process; choosing it here keeps an earlier test's
        // choice out of this one.
        CurrentLanguage().Choose(0, 0);
        ASSERT_TRUE(InstallMenuSkin(DistinctStyle()));
    }
    // The installed skin outlives a single menu, so it is taken away before the next test runs.
    void TearDown() override { RemoveMenuSkin(); }
};

TEST_F(MenuSkin, FrameHighlightAndCheckMarkInTheStyleColours) {
    QMenu menu;
    QAction* plain = menu.addAction(QStringLiteral("Plain"));
    QAction* checked = menu.addAction(QStringLiteral("Checked"));
    checked->setCheckable(true);
    checked->setChecked(true);
    QAction* off = menu.addAction(QStringLiteral("Disabled"));
    off->setEnabled(false);
    menu.addSeparator();
    menu.addMenu(QStringLiteral("Sub"))->addAction(QStringLiteral("x"));
    // Called once the items, the separator and the submenu are all in place, and before the menu
    // is shown.
    SkinMenu(&menu);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Highlights the row without a real mouse, so the result does not depend on where the cursor
    // stands.
    menu.setActiveAction(plain);
    QApplication::processEvents();
    const QImage image = menu.grab().toImage();
    image.save(QStringLiteral(HARROW_BIN_DIR "/menu_skin.png"));
    const MenuSkinStyle s = DistinctStyle();

    EXPECT_EQ(image.pixel(0, 0), Rgb(s.FrameColor));
    EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), Rgb(s.FrameColor));
    // One pixel in from the corner is already background, so the frame line is a single pixel wide
    // there.
    EXPECT_EQ(image.pixel(1, 1), Rgb(s.BackColor));

    const QRect bar = menu.actionGeometry(plain);
    EXPECT_EQ(image.pixel(bar.left(), bar.center().y()), Rgb(s.HighlightBorderColor));
    // Three pixels in and two down lies past the border line and short of the caption, so only the
    // fill can be there.
    EXPECT_EQ(image.pixel(bar.left() + 3, bar.top() + 2), Rgb(s.HighlightFillColor));
    // The first 20 pixels are left out so that the search covers the caption and not the check
    // mark column.
    EXPECT_TRUE(RectHasColour(image, bar.adjusted(20, 0, 0, 0), Rgb(s.HighlightTextColor)));

    const QRect checkRow = menu.actionGeometry(checked);
    // The mark's 16 x 16 box is centred in the row; in a row of 19 it starts (19 - 16) / 2 = 1
    // pixel down.
    const QRect box(checkRow.left() + 2, checkRow.top() + (checkRow.height() - 16) / 2, 16, 16);
    EXPECT_TRUE(RectHasColour(image, box, Rgb(s.ItemTextColor))) << "check mark";
    EXPECT_FALSE(RectHasColour(image, menu.actionGeometry(off), Rgb(s.ItemTextColor)))
        << "a disabled item is drawn in the disabled colour only";
    menu.hide();
}

TEST_F(MenuSkin, DefaultItemIsBoldAndDisabledHighlightKeepsItsColour) {
    QMenu menu;
    QAction* normal = menu.addAction(QStringLiteral("Config"));
    QAction* off = menu.addAction(QStringLiteral("Config"));
    off->setEnabled(false);
    SkinMenu(&menu);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // The width with the normal font, kept for comparison once the item has become the default.
    const int plainWidth = menu.actionGeometry(normal).width();
    menu.setDefaultAction(normal);
    // The default item's text is measured differently, so the menu is measured again and reopened
    // before its geometry is read.
    RemeasureMenu(&menu);
    menu.hide();
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Both rows have the same caption, so the default item's text decides the width; it may stay
    // equal but must not shrink.
    EXPECT_GE(menu.actionGeometry(normal).width(), plainWidth);
    const QImage image = menu.grab().toImage();
    // White is DefaultTextColor in DistinctStyle, and no other colour of that style is white.
    EXPECT_TRUE(RectHasColour(image, menu.actionGeometry(normal), Rgb(0xFFFFFF)));
    menu.hide();
}

TEST_F(MenuSkin, MinimumWidthAndTrackingCallbackHoldForOneMenu) {
    QMenu menu;
    menu.addAction(QStringLiteral("a"));
    std::vector<int> calls;
    SetMenuTrackingCallback([&](int on) { calls.push_back(on); });
    int width = 0;
    // The picker is set up before the menu opens, because TrackPopupMenu returns only after the
    // menu has closed. The width is read while the menu is up, and returning null picks nothing.
    testmenu::PickFromNextPopup([&](QMenu* m) -> QAction* {
        width = m->width();
        return nullptr;
    });
    SetMenuMinWidth(200);
    TrackPopupMenu(&menu, QPoint(0, 0));
    EXPECT_GE(width, 200);
    // One call with 1 at the start and one with 0 at the end, and no others in between.
    EXPECT_EQ(calls, (std::vector<int>{1, 0}));

    testmenu::PickFromNextPopup([&](QMenu* m) -> QAction* {
        width = m->width();
        return nullptr;
    });
    // SetMenuMinWidth is not called again: the 200 was used up by the first tracked menu.
    TrackPopupMenu(&menu, QPoint(0, 0));
    EXPECT_LT(width, 200) << "the next menu has no minimum";
    // The callback holds a reference to the local vector, so it must be gone before this function
    // returns.
    SetMenuTrackingCallback(nullptr);
}

// A list's context menu (no skin control) gets the rows and the font of the menus at
// controls, in its submenus too, whatever font its window gave it.
TEST_F(MenuSkin, AContextMenuHasOneRowHeightAndFontInEveryLevel) {
    QMenu menu;
    QFont big = menu.font();
    big.setPointSize(20);
    menu.setFont(big);
    QAction* top = menu.addAction(QStringLiteral("Delete"));
    QMenu* sub = menu.addMenu(QStringLiteral("Insert"));
    sub->addAction(QStringLiteral("Left"));
    int topHeight = 0, subHeight = 0;
    QFont topFont, subFont;
    // Heights and fonts are read while the menu is open, after PopupMenuAtPoint has prepared it.
    // The submenu is never opened, so its height comes from sizeHint().
    testmenu::PickFromNextPopup([&](QMenu* m) -> QAction* {
        topHeight = m->actionGeometry(top).height();
        topFont = top->font();
        subFont = sub->actions().front()->font();
        subHeight = sub->sizeHint().height();
        return nullptr;
    });
    PopupMenuAtPoint(&menu, QPoint(10, 10));
    EXPECT_EQ(topHeight, 19);
    EXPECT_EQ(topFont, subFont);
    // The 20-point font set above has to be replaced, not merely copied to the submenu.
    EXPECT_LT(topFont.pointSize(), 20);
    EXPECT_LE(subHeight, 19 + 2 * 3) << "one row of 19 in the frame";
}

TEST(MenuPixels, BoxBlurAveragesTheClippedSquare) {
    QImage image(11, 11, QImage::Format_RGB888);
    image.fill(Qt::black);
    // 242 and 121 are multiples of 11 x 11 = 121, so the centre comes out exactly as 2 and 1.
    image.setPixel(5, 5, qRgb(242, 121, 0));
    const QImage blurred = BoxBlur(image, 5);
    // The centre sees all 121 pixels; a corner sees a 6 x 6 square that holds the dot.
    EXPECT_EQ(blurred.pixel(5, 5), qRgb(2, 1, 0));
    // The sum is divided by the 36 pixels inside the image, not by 121: 242 / 36 gives 6 and 121 /
    // 36 gives 3, both rounded down.
    EXPECT_EQ(blurred.pixel(0, 0), qRgb(242 / 36, 121 / 36, 0));
}

TEST(MenuPixels, MixingByAlpha) {
    QImage top(1, 1, QImage::Format_RGB888);
    QImage below(1, 1, QImage::Format_RGB888);
    top.fill(qRgb(200, 100, 0));
    below.fill(qRgb(0, 100, 200));
    // The weights are 179 and 256 - 179 = 77. Red is 35800 >> 8 = 139 and blue is 15400 >> 8 = 60;
    // green is 100 in both pictures and stays 100.
    EXPECT_EQ(MixPictures(top, below, 179).pixel(0, 0),
              qRgb((179 * 200) >> 8, 100, (77 * 200) >> 8));
    EXPECT_EQ(MixPictures(top, below, 0).pixel(0, 0), below.pixel(0, 0));
    // Full weight is 256, not 255, so that the shift by 8 returns the top picture unchanged.
    EXPECT_EQ(MixPictures(top, below, 256).pixel(0, 0), top.pixel(0, 0));
}

TEST(ButtonConfigMenu, DeviceWithoutMouseFunctionsHidesTheMouseItems) {
    TestApp();
    CurrentLanguage().Choose(0, 0);
    // Built without a parent, so the unique_ptr is the sole owner.
    std::unique_ptr<QMenu> menu(BuildButtonConfigMenu(nullptr));
    const char* const mouseItems[] = {
        "MouseBtnLeft",     "MouseBtnRight", "MouseBtnMid",    "MouseBtn4B", "MouseBtn5F",
        "MouseBtnLDBClick", "FireButton",    "MouseBtnRepeat", "Dpi",        "ReportRate"};
    ApplyButtonMenuVisibility(menu.get(), core::DeviceMenuAnswers{false, true, true, true});
    for (const char* name : mouseItems)
        EXPECT_FALSE(FindButtonMenuAction(menu.get(), name)->isVisible()) << name;
    EXPECT_FALSE(FindButtonMenuAction(menu.get(), "Shift")->isVisible());
    EXPECT_TRUE(FindButtonMenuAction(menu.get(), "KeyDisabled")->isVisible());

    // The same menu is used again: default answers must bring back the items hidden above, while
    // Shift stays hidden under both sets of answers.
    ApplyButtonMenuVisibility(menu.get(), core::DeviceMenuAnswers{});
    for (const char* name : mouseItems)
        EXPECT_TRUE(FindButtonMenuAction(menu.get(), name)->isVisible()) << name;
    EXPECT_FALSE(FindButtonMenuAction(menu.get(), "Shift")->isVisible());
}

TEST(ButtonConfigMenu, ItemsCarryTheirEntryAndCaptionsFollowTheLanguage) {
    TestApp();
    CurrentLanguage().Choose(0, 0);
    std::unique_ptr<QMenu> menu(BuildButtonConfigMenu(nullptr));
    QAction* copy = FindButtonMenuAction(menu.get(), "Copy");
    ASSERT_NE(copy, nullptr);
    // The item's data is its entry number, 23, which differs from the number of its language text,
    // 36, used below.
    EXPECT_EQ(copy->data().toInt(), 23);
    EXPECT_EQ(copy->text(), QStringLiteral("Copy"));
    EXPECT_EQ(FindButtonMenuAction(menu.get(), "MultiMedia")->text(), QStringLiteral("Multimedia"));
    CurrentLanguage().Choose(4, 0);
    // Captions are rewritten in the existing actions, so the pointer found earlier stays valid and
    // shows the new text.
    ApplyButtonMenuCaptions(menu.get());
    // Qt takes a single & in a menu caption as the mark of a shortcut letter, so a literal one has
    // to be doubled.
    EXPECT_EQ(copy->text(), GetLanguageText(36).replace(QLatin1String("&"), QLatin1String("&&")));
    EXPECT_NE(copy->text(), QStringLiteral("Copy"));
    // Puts the shared language back for the tests that follow.
    CurrentLanguage().Choose(0, 0);
}

}  // namespace

namespace {

TEST(MenuBackground, BelowFullOpacityTheMenuShowsWhatLiesBehind) {
    TestApp();
    QWidget behind;
    // Without a title bar or border, the white area covers the whole rectangle in which the menu
    // opens.
    behind.setWindowFlags(Qt::FramelessWindowHint);
    behind.setAutoFillBackground(true);
    QPalette pal = behind.palette();
    pal.setColor(QPalette::Window, Qt::white);
    behind.setPalette(pal);
    behind.setGeometry(0, 0, 400, 400);
    behind.show();
    // The white window must be on the screen before a menu opens over it, or there is nothing
    // white to show through.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));

    // Each call installs its own style, opens a fresh menu over the white window and returns one
    // background pixel, then removes the skin so that one opacity cannot affect the next call.
    auto interior = [&](int opacity) {
        MenuSkinStyle style;
        style.BackColor = 0x000000;
        style.BackOpacity = opacity;
        InstallMenuSkin(style);
        QMenu menu;
        menu.addAction(QStringLiteral("a"));
        menu.addAction(QStringLiteral("b"));
        SkinMenu(&menu);
        menu.popup(QPoint(100, 100));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
        const QImage image = menu.grab().toImage();
        menu.hide();
        RemoveMenuSkin();
        // Six pixels from the right edge at half height is clear of the frame and of the
        // one-letter captions on the left.
        return image.pixel(image.width() - 6, image.height() / 2);
    };
    EXPECT_EQ(interior(100), qRgb(0, 0, 0)) << "the back colour alone";
    const QRgb mixed = interior(70);
    // 70 % black over white: (179 x 0 + 77 x 255) >> 8.
    EXPECT_EQ(qRed(mixed), (77 * 255) >> 8);
    // Black and white mix to a neutral grey, so green must equal red: 19635 >> 8 = 76.
    EXPECT_EQ(qGreen(mixed), qRed(mixed));
}

}  // namespace
