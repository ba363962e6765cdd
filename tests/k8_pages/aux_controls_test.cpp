// The auxiliary objects device pages borrow: the 256 limits, slot rules, the colour
// edits' clamp, the digit filter and the menu callback.
#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "components/CenterEdit.h"
#include "controls/host_controls.h"
#include "host/process_state.h"
#include "k8_pages_fixture.h"
#include "platform/widgets/color_field.h"
#include "platform/widgets/hue_bar.h"
#include "skin/skin_surface.h"
#include "tests/support/menu_picker.h"

namespace {

// state_ is declared before owner_, so the widgets are destroyed while the scoped process state
// still exists. Exact counts such as TimerCount() being 256 rely on each test starting with empty
// tables.
class AuxControls : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before the first QWidget is constructed, so this call
        // comes first.
        TestApp();
        owner_ = std::make_unique<QWidget>();
    }
    ScopedProcessState state_;
    std::unique_ptr<QWidget> owner_;
};

TEST_F(AuxControls, EachKindStopsAt256) {
    std::vector<QTimer*> timers(257, nullptr);
    std::vector<QMenu*> menus(257, nullptr);
    std::vector<TCenterEdit*> edits(257, nullptr);
    for (int i = 0; i < 256; ++i) {
        ASSERT_TRUE(CreateTimer(timers[i], 10, false, owner_.get(), nullptr)) << i;
        ASSERT_TRUE(CreatePopupMenu(menus[i], owner_.get())) << i;
        ASSERT_TRUE(CreateNumberEdit(edits[i], false, 3, owner_.get(), nullptr)) << i;
    }
    // Call 257 is refused for each kind, and its slot stays null. The three kinds were filled side
    // by side up to 256 each, so every kind has a limit of its own rather than a share of a common
    // one.
    EXPECT_FALSE(CreateTimer(timers[256], 10, false, owner_.get(), nullptr));
    EXPECT_FALSE(CreatePopupMenu(menus[256], owner_.get()));
    EXPECT_FALSE(CreateNumberEdit(edits[256], false, 3, owner_.get(), nullptr));
    EXPECT_EQ(timers[256], nullptr);
    EXPECT_EQ(menus[256], nullptr);
    EXPECT_EQ(edits[256], nullptr);
    EXPECT_EQ(TimerCount(), 256);

    // A filled slot answers true without making a second object.
    EXPECT_TRUE(CreateTimer(timers[0], 10, false, owner_.get(), nullptr));
    EXPECT_EQ(TimerCount(), 256);
}

TEST_F(AuxControls, ColorPickerFailsWholeWhenItsEditsCannotBeMade) {
    // 254 edits leave room for two more. A picker needs three, so its third would be number 257,
    // and the creation fails after two were already made.
    std::vector<TCenterEdit*> edits(256, nullptr);
    for (int i = 0; i < 254; ++i)
        ASSERT_TRUE(CreateNumberEdit(edits[i], false, 3, owner_.get(), nullptr));
    TColorPicker* picker = nullptr;
    EXPECT_FALSE(CreateColorPicker(picker, nullptr, nullptr, owner_.get()));
    EXPECT_EQ(picker, nullptr);
    EXPECT_EQ(NumberEditCount(), 254);  // the two made for it are freed again
    EXPECT_EQ(ColorPickerCount(), 0);
}

TEST_F(AuxControls, ColorPickersStopAt256) {
    for (int i = 0; i < 256; ++i) {
        TColorPicker* p = nullptr;
        // Each picker holds three edits; free them so the edit table is not the limit.
        ASSERT_TRUE(CreateColorPicker(p, nullptr, nullptr, owner_.get())) << i;
        for (TCenterEdit* e : p->Edits)
            delete e;
    }
    // The loop deleted the edits of all the pickers, so three more could be made; only the picker
    // limit can refuse this call.
    TColorPicker* extra = nullptr;
    EXPECT_FALSE(CreateColorPicker(extra, nullptr, nullptr, owner_.get()));
    EXPECT_EQ(extra, nullptr);
}

TEST_F(AuxControls, ColorPickerPartsStartHidden) {
    TColorPicker* p = nullptr;
    ASSERT_TRUE(CreateColorPicker(p, nullptr, nullptr, owner_.get()));
    // A child of a hidden parent counts as invisible in any case, so the owner must be shown
    // before the checks below can prove anything.
    owner_->show();
    EXPECT_FALSE(p->Panel->isVisible());
    EXPECT_FALSE(p->TrackBar->isVisible());
    for (TCenterEdit* e : p->Edits) {
        EXPECT_FALSE(e->isVisible());
        EXPECT_EQ(e->maxLength(), 3);
        EXPECT_FALSE(e->isReadOnly());
    }
    EXPECT_EQ(p->TrackBar->ArrowColor(), p->Panel->CrossColor());
}

// Text that is not a number gives 0, and small overshoots go to the nearer end: -1 gives 0, 256
// gives 255. The last input has 20 digits, more than 64 bits can hold, and gives 0 as text does,
// not 255.
TEST(ClampColorEditText, Cases) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"abc", "0"},   {"", "0"},      {"-1", "0"},
                 {"300", "255"}, {"256", "255"}, {"255", "255"},
                 {"0", "0"},     {"17", "17"},   {"99999999999999999999", "0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ClampColorEditText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out))
            << c.in;
    }
}

TEST_F(AuxControls, PickerEditsClampThenReportOnce) {
    std::vector<QString> seen;
    TColorPicker* p = nullptr;
    ASSERT_TRUE(CreateColorPicker(
        p, nullptr, [&](TCenterEdit* e) { seen.push_back(e->text()); }, owner_.get()));
    p->Edits[0]->setText(QStringLiteral("abc"));
    EXPECT_EQ(p->Edits[0]->text(), QStringLiteral("0"));
    p->Edits[1]->setText(QStringLiteral("300"));
    EXPECT_EQ(p->Edits[1]->text(), QStringLiteral("255"));
    p->Edits[2]->setText(QStringLiteral("42"));
    // One entry per setText: replacing abc by 0 changes the text a second time, but the callback
    // runs once and sees only the corrected text.
    EXPECT_EQ(seen, (std::vector<QString>{"0", "255", "42"}));
}

TEST_F(AuxControls, PickerReportsPanelAndHueBarColours) {
    std::vector<TColorRef> seen;
    TColorPicker* p = nullptr;
    ASSERT_TRUE(CreateColorPicker(
        p, [&](TColorRef c) { seen.push_back(c); }, nullptr, owner_.get()));
    // No skin places the parts in this test, so they get their geometry by hand. They also start
    // hidden and have to be shown one by one before they can be clicked.
    p->Panel->setGeometry(0, 0, 256, 128);
    p->TrackBar->setGeometry(260, 0, 20, 128);
    owner_->show();
    p->Panel->show();
    p->TrackBar->show();
    // Top right of the field: full saturation and value of the field's hue (red).
    QTest::mouseClick(p->Panel, Qt::LeftButton, {}, QPoint(255, 0));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.back(), MakeRgb(255, 0, 0));
    // The hue bar drives the field: a third of the way down is green.
    QTest::mouseClick(p->TrackBar, Qt::LeftButton, {}, QPoint(10, 127 / 3));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(GreenOf(seen.back()), 255);
    // 127 / 3 is 42 in integers, just short of a true third, so a little red may remain beside the
    // full green.
    EXPECT_LT(RedOf(seen.back()), 10);
    // Setting the colour from the program reports nothing and moves the bar.
    p->Panel->SetColor(QColor(0, 0, 255));
    EXPECT_EQ(seen.size(), 2u);
    // The hue is in degrees, where blue is 240.
    EXPECT_EQ(p->TrackBar->Hue(), 240);
}

TEST_F(AuxControls, NumberEditKeepsDigitsOnlyAndCentres) {
    TCenterEdit* e = nullptr;
    ASSERT_TRUE(CreateNumberEdit(e, false, 5, owner_.get(), nullptr));
    owner_->show();
    e->show();
    // The letters, the minus sign and the space are dropped as they are typed, and the three
    // digits left stay below the limit of 5.
    QTest::keyClicks(e, QStringLiteral("a1-b2 3"));
    EXPECT_EQ(e->text(), QStringLiteral("123"));
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), QStringLiteral("12"));
    EXPECT_TRUE(e->alignment() & Qt::AlignHCenter);
}

TEST_F(AuxControls, MenuCallbackGetsTheTagAfterTheMenuCloses) {
    TSkin* page = k8pages::LoadPage("K8\\skin_backlight.ini", owner_.get());
    ASSERT_NE(page, nullptr);
    QMenu* menu = nullptr;
    ASSERT_TRUE(CreatePopupMenu(menu, owner_.get()));
    AddMenuItem(menu, QStringLiteral("a"), 5);
    AddMenuItem(menu, QStringLiteral("b"), 9);
    bool activeDuring = false;
    // The pick is set up before the menu opens, because PopupMenuWithCallback returns only once
    // the menu has closed and the callback has run. Action 1 is the entry b, whose tag is 9.
    testmenu::PickFromNextPopup([&](QMenu* m) {
        activeDuring = IsPopupMenuActive();
        return m->actions().at(1);
    });
    int tag = -1;
    // Starts as true, so that the false expected below can come only from the callback.
    bool activeInPick = true;
    PopupMenuWithCallback(
        menu, page, FindControl(page, QStringLiteral("Backlight Effect")),
        [&](QAction*, int t) {
            tag = t;
            activeInPick = IsPopupMenuActive();
        },
        false);
    EXPECT_TRUE(activeDuring);
    EXPECT_FALSE(activeInPick);
    EXPECT_EQ(tag, 9);
    // Nothing happens without a control.
    tag = -1;
    PopupMenuWithCallback(
        menu, page, nullptr, [&](QAction*, int t) { tag = t; }, false);
    EXPECT_EQ(tag, -1);
    DestroySkinPage(page);
}

TEST_F(AuxControls, PlaceControlOnSkinUsesTheControlsPlace) {
    TSkin* page = k8pages::LoadPage("K8\\skin_backlight.ini", owner_.get());
    ASSERT_NE(page, nullptr);
    // Moving the image away from the origin brings its offset into the result: the expected place
    // is the control's rectangle shifted by 10 and 20, not the rectangle alone.
    page->Image->move(10, 20);
    TCenterEdit* e = nullptr;
    ASSERT_TRUE(CreateNumberEdit(e, false, 3, owner_.get(), nullptr));
    owner_->show();
    ASSERT_TRUE(PlaceControlOnSkin(page, QStringLiteral("Color Preview Edit R"), e, kNoColor,
                                   kNoColor, false));
    const TSkinButton* c = FindControl(page, QStringLiteral("Color Preview Edit R"));
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->x(), c->Rect.left + 10);
    EXPECT_EQ(e->width(), c->Rect.Width());
    // An edit is cut to its text height and centred in the place.
    EXPECT_LE(e->height(), c->Rect.Height());
    // The centres are compared because the edit's height follows its text; one pixel is allowed
    // for halving odd heights.
    EXPECT_NEAR(e->y() + e->height() / 2.0, c->Rect.top + 20 + c->Rect.Height() / 2.0, 1.0);

    // A missing place hides the control.
    EXPECT_FALSE(
        PlaceControlOnSkin(page, QStringLiteral("No Such Place"), e, kNoColor, kNoColor, false));
    EXPECT_FALSE(e->isVisible());

    HideChildControls(owner_.get());
    EXPECT_FALSE(e->isVisible());
    DestroySkinPage(page);
}

}  // namespace
