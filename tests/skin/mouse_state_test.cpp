/*
 * Drives a loaded page with synthetic mouse positions and checks what follows: the look in the
 * work bitmap, the hit-area flags, the drag state, the hint balloon and the click list. A test
 * writes its control lines through Load, which must come first because the page pointer is empty
 * until then, and then feeds HandleMouse a position, the button state and whether the window is
 * active. Each look has its own colour, so one pixel read through At tells which look a control
 * was last drawn with. Clicks come back through the page's callback into the shared name list, and
 * state carries over from one mouse call to the next, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "skin/skin.h"
#include "skin/skin_caption.h"
#include "skin/skin_surface.h"
#include "skin_test_support.h"

namespace {

class MouseState : public ::testing::Test {
protected:
    void Load(const std::vector<std::string>& lines) {
        folder.WritePage(lines);
        page.reset(folder.Load(
            [this](TSkin* p, TSkinButton* c) {
                // The name is recorded before onClick runs, so a click raised inside a handler
                // would show up as a second entry.
                clicks.push_back(c->Name.toStdString());
                if (onClick)
                    onClick(p, c);
            },
            &owner));
        ASSERT_TRUE(page);
    }
    TColorRef At(int x, int y) const { return page->Work().Pixel(x, y); }

    FakeHost host;
    SkinFolder folder{200, 100};
    QWidget owner;
    // Declared after host, folder and owner, so it is destroyed before them; the page holds on to
    // the owner it was loaded with.
    PagePtr page;
    std::vector<std::string> clicks;
    // Set only by tests that must look at the page while the event is running; left empty, a click
    // is just recorded.
    std::function<void(TSkin*, TSkinButton*)> onClick;
};

// A covers x 10 to 59 and y 10 to 29, so (20, 15) is on it and (150, 80) is on free page area. The
// press captures the control, and leaving with the button held only takes the look away: coming
// back restores it, and the release decides by its position whether a click follows.
TEST_F(MouseState, PressLeaveReturnRelease) {
    Load({"A, 10,10,50,20"});
    HandleMouse(page.get(), 20, 15, false, true);
    EXPECT_EQ(At(12, 12), SkinFolder::kOver);
    HandleMouse(page.get(), 20, 15, true, true);
    EXPECT_EQ(At(12, 12), SkinFolder::kDown);
    EXPECT_EQ(page->Captured, FindControl(page.get(), "A"));
    HandleMouse(page.get(), 150, 80, true, true);  // off with the button held
    EXPECT_EQ(At(12, 12), SkinFolder::kNormal);
    // A held button over free area would normally start a drag; here the press began on A, so it
    // must not.
    EXPECT_FALSE(page->Dragging);
    HandleMouse(page.get(), 20, 15, true, true);  // back, still down
    EXPECT_EQ(At(12, 12), SkinFolder::kDown);
    HandleMouse(page.get(), 20, 15, false, true);
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
    EXPECT_EQ(page->Captured, nullptr);

    clicks.clear();
    HandleMouse(page.get(), 20, 15, true, true);
    HandleMouse(page.get(), 150, 80, true, true);
    HandleMouse(page.get(), 150, 80, false, true);  // released outside
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(FindControl(page.get(), "A")->HitArea.AnyFlag());
}

// The same calls with an active window would hover A, press it, click it and then start a drag on
// the free area, so every check below would fail.
TEST_F(MouseState, InactiveWindowChangesNothing) {
    Load({"A, 10,10,50,20"});
    HandleMouse(page.get(), 20, 15, false, false);
    HandleMouse(page.get(), 20, 15, true, false);
    HandleMouse(page.get(), 20, 15, false, false);
    HandleMouse(page.get(), 150, 80, true, false);
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(page->Dragging);
    EXPECT_EQ(At(12, 12), SkinFolder::kNormal);
}

TEST_F(MouseState, PressOnFreeAreaStartsDragOnlyWhenActive) {
    Load({"A, 10,10,50,20", "Label, 100,10,50,20"});
    SetControlEnabled(page.get(), "Label", false);
    HandleMouse(page.get(), 110, 15, true, true);  // a disabled control takes nothing
    EXPECT_TRUE(page->Dragging);
    HandleMouse(page.get(), 110, 15, false, true);
    EXPECT_FALSE(page->Dragging);
    page->Draggable = false;
    // This point is outside both controls, so only the cleared Draggable keeps the drag from
    // starting.
    HandleMouse(page.get(), 190, 90, true, true);
    EXPECT_FALSE(page->Dragging);
}

TEST_F(MouseState, OnceControlIsDisabledWhileItsHandlerRuns) {
    Load({"Apply,ONCE,10,10,50,20"});
    // Starts as true so that the check for false below passes only if the handler really ran.
    bool seenEnabled = true;
    TColorRef seenLook = 0;
    onClick = [&](TSkin* p, TSkinButton*) {
        seenEnabled = IsControlEnabled(p, "Apply");
        seenLook = p->Work().Pixel(12, 12);
        EXPECT_TRUE(IsSkinEventActive());
        // A nested event while the handler runs (a modal loop) cannot click it again.
        ClickAt(p, 20, 15);
    };
    ClickAt(page.get(), 20, 15);
    // Exactly one entry: the nested click on the disabled control left no trace. After the handler
    // returns, the control is enabled again.
    EXPECT_EQ(clicks, std::vector<std::string>{"Apply"});
    EXPECT_FALSE(seenEnabled);
    EXPECT_EQ(seenLook, SkinFolder::kDisable);
    EXPECT_TRUE(IsControlEnabled(page.get(), "Apply"));
    EXPECT_FALSE(IsSkinEventActive());
}

// No hint text is set here. The caption is wider than the 40 pixel control, so it is marked
// truncated and hovering shows the whole caption in the balloon instead.
TEST_F(MouseState, DisabledTruncatedLabelShowsHintButNeverClicks) {
    Load({"Label, 10,10,40,20"});
    SetCaptionUniform(page.get(), "Label", "A caption far too long for forty pixels", -1, 8,
                      0xFFFFFF, 0, true, false, false, {});
    ASSERT_TRUE(FindControl(page.get(), "Label")->Truncated);
    HandleMouse(page.get(), 20, 15, false, true);
    EXPECT_TRUE(host.balloon.IsShowing());
    EXPECT_EQ(host.balloon.Text(), QString("A caption far too long for forty pixels"));
    HandleMouse(page.get(), 20, 15, true, true);
    HandleMouse(page.get(), 20, 15, false, true);
    EXPECT_TRUE(clicks.empty());
    HandleMouse(page.get(), 150, 80, false, true);
    EXPECT_FALSE(host.balloon.IsShowing());
}

TEST_F(MouseState, HintOpensBelowInTheTopEighthOfTheScreen) {
    Load({"A, 10,10,50,20"});
    SetHint(page.get(), "A", "Apply the settings", true, false);
    owner.move(0, 0);
    HandleMouse(page.get(), 20, 15, false, true);
    ASSERT_TRUE(host.balloon.IsShowing());
    EXPECT_TRUE(host.balloon.OpensDownwards());
    // The anchor is the middle of the control's edge: x is 10 + 50 / 2 = 35, and y is the bottom
    // edge 30 when opening downwards or the top edge 10 when opening upwards.
    EXPECT_EQ(host.balloon.Anchor(), owner.mapToGlobal(QPoint(35, 30)));
    // Leaving the control closes the balloon, so the next hover opens it afresh and picks the
    // direction for the new window position.
    HandleMouse(page.get(), 150, 80, false, true);
    owner.move(0, 500);
    HandleMouse(page.get(), 20, 15, false, true);
    EXPECT_FALSE(host.balloon.OpensDownwards());
    EXPECT_EQ(host.balloon.Anchor(), owner.mapToGlobal(QPoint(35, 10)));
}

TEST_F(MouseState, SlantedHitTest) {
    Load({"S, 10,10,100,20,20"});
    const TSkinButton* s = FindControl(page.get(), "S");
    // Top row shifted by the full slant, bottom row unshifted.
    EXPECT_FALSE(skin_detail::HitTestArea(s, s->HitArea, 15, 10));
    // The rectangle ends at x 110, but the top row is shifted by 20 and covers 30 to 129, so 125
    // hits and 15 misses. On row 29 the shift is used up, and row 30 is already below the control.
    EXPECT_TRUE(skin_detail::HitTestArea(s, s->HitArea, 125, 10));
    EXPECT_TRUE(skin_detail::HitTestArea(s, s->HitArea, 11, 29));
    EXPECT_FALSE(skin_detail::HitTestArea(s, s->HitArea, 111, 29));
    EXPECT_FALSE(skin_detail::HitTestArea(s, s->HitArea, 50, 30));
}

TEST_F(MouseState, PartnerExtendsHitAreaAndFollowsLook) {
    Load({"Box, 10,10,20,20", "Label, 30,10,100,20"});
    // After linking, a point in Label's rectangle counts as a hit on Box: (80, 15) sets Box's
    // hover flag, Label is painted with the same look, and the click is reported under Box's name.
    LinkControls(page.get(), "Box", "Label", false, true, false);
    HandleMouse(page.get(), 80, 15, false, true);
    EXPECT_TRUE(FindControl(page.get(), "Box")->HitArea.Hovered);
    EXPECT_EQ(At(80, 12), SkinFolder::kOver);  // the label area follows the box
    ClickAt(page.get(), 80, 15);
    EXPECT_EQ(clicks, std::vector<std::string>{"Box"});
}

TEST_F(MouseState, RadioGroupsAndHiddenPainting) {
    Load({"R1, 0,0,10,10", "R2, 20,0,10,10", "R3, 40,0,10,10", "H, 60,0,10,10"});
    MakeCheckBox(page.get(), "R1", 2, false);
    MakeCheckBox(page.get(), "R2", 2, false);
    MakeCheckBox(page.get(), "R3", 3, false);
    SetChecked(page.get(), "R1", true);
    SetChecked(page.get(), "R3", true);
    // R1 and R2 share group 2, so checking R2 unchecks R1, while R3 in group 3 keeps its state.
    // Setting states from code raises no click, which is why the list is still empty further down.
    SetChecked(page.get(), "R2", true);
    EXPECT_FALSE(IsChecked(page.get(), "R1"));
    EXPECT_TRUE(IsChecked(page.get(), "R2"));
    EXPECT_TRUE(IsChecked(page.get(), "R3"));
    EXPECT_EQ(At(2, 2), SkinFolder::kNormal);
    EXPECT_EQ(At(22, 2), SkinFolder::kDown);
    ClickAt(page.get(), 25, 5);  // the checked member of a group: no event
    EXPECT_TRUE(clicks.empty());
    ClickAt(page.get(), 5, 5);
    EXPECT_EQ(clicks, std::vector<std::string>{"R1"});
    EXPECT_FALSE(IsChecked(page.get(), "R2"));
    ClickAt(page.get(), 45, 5);  // a lone member of group 3 stays checked
    EXPECT_TRUE(IsChecked(page.get(), "R3"));

    SetControlVisible(page.get(), "H", false);
    EXPECT_EQ(At(62, 2), SkinFolder::kHide);
    // A marker colour shows whether a repaint touches the area. Hiding H painted the hidden look
    // once, but later repaints skip it until painting while hidden is switched on.
    page->Work().Fill({60, 0, 70, 10}, 0x999999);
    Repaint(page.get(), "", false);
    EXPECT_EQ(At(62, 2), 0x999999u);
    SetPaintWhenHidden(page.get(), "H", true);
    Repaint(page.get(), "", false);
    EXPECT_EQ(At(62, 2), SkinFolder::kHide);
}

TEST_F(MouseState, CheckBoxTogglesBeforeItsEvent) {
    Load({"C, 0,0,10,10"});
    // Group -1 means no group, so a second click unchecks it, unlike the grouped controls, which
    // stay checked.
    MakeCheckBox(page.get(), "C", -1, true);
    bool checkedInHandler = false;
    onClick = [&](TSkin* p, TSkinButton*) { checkedInHandler = IsChecked(p, "C"); };
    HandleMouse(page.get(), 5, 5, false, true);
    EXPECT_EQ(At(2, 2), SkinFolder::kNormal);  // no hover look
    ClickAt(page.get(), 5, 5);
    EXPECT_TRUE(checkedInHandler);
    ClickAt(page.get(), 5, 5);
    EXPECT_FALSE(IsChecked(page.get(), "C"));
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(MouseState, FitHitAreaFollowsTheCaption) {
    Load({"L, 10,10,200,20"});
    SetCaptionUniform(page.get(), "L", "Word", -1, 8, 0xFFFFFF, 0, false, false, true, {});
    const TSkinButton* l = FindControl(page.get(), "L");
    // Measured with the control's own font, so the expected width holds whatever font the machine
    // supplies.
    const QFontMetrics fm(skin_detail::MakeFont(page.get(), l->Fonts[0]));
    EXPECT_EQ(l->HitArea.left, 10);
    EXPECT_EQ(l->HitArea.right, 10 + 4 + fm.horizontalAdvance("Word"));
    EXPECT_LT(l->HitArea.right, 60);
    // x 150 is inside the control's rectangle (10 to 209) but right of the caption, so it must not
    // hover.
    HandleMouse(page.get(), 150, 15, false, true);
    EXPECT_FALSE(l->HitArea.Hovered);
    HandleMouse(page.get(), 12, 15, false, true);
    EXPECT_TRUE(l->HitArea.Hovered);

    // Centred without text: the control cannot be hit.
    SetCaptionUniform(page.get(), "L", "", 0, 8, 0xFFFFFF, 0, false, false, true, {});
    EXPECT_TRUE(l->HitArea.IsEmpty());
}

TEST_F(MouseState, CaptionsStayInTheirTextArea) {
    // The control spans 10,10 to 70,50 and its text area 20,15 to 50,33. The loops scan the whole
    // control: outside the text area each pixel must keep the plain look, inside at least one must
    // differ.
    Load({"T, 10,10,60,40,20,15,30,18"});
    SetCaptionUniform(page.get(), "T", "Wrapped words in a small box", 0, 8, 0xFFFFFF, 0, false,
                      true, false, {});
    const TSkinButton* t = FindControl(page.get(), "T");
    EXPECT_TRUE(t->Truncated);  // higher than the text area
    bool inked = false;
    for (int y = 10; y < 50; ++y) {
        for (int x = 10; x < 70; ++x) {
            const bool inside = t->TextRect.Contains(x, y);
            if (!inside) {
                EXPECT_EQ(At(x, y), SkinFolder::kNormal) << x << "," << y;
            }
            if (inside && At(x, y) != SkinFolder::kNormal)
                inked = true;
        }
    }
    EXPECT_TRUE(inked);
    // The result tells whether anything changed: true for new text, false for the same text again
    // or for an unknown control.
    EXPECT_TRUE(SetCaption(page.get(), "T", "Hi"));
    EXPECT_FALSE(t->Truncated);
    EXPECT_FALSE(SetCaption(page.get(), "T", "Hi"));
    EXPECT_FALSE(SetCaption(page.get(), "Missing", "Hi"));
}

}  // namespace
