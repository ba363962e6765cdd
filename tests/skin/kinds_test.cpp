/*
 * Turns plain controls of a loaded page into special kinds and checks their geometry, values,
 * captions and pixels. The fixture's Load writes the thumb bitmaps and the page file, loads the
 * page and records the control's name at each handler call. Tests then call a Make function before
 * clicking or reading, since the control lines give only names and rectangles. Right and bottom
 * edges lie just outside a rectangle, and spin and track values beyond their range are clamped to
 * it.
 */
#include <gtest/gtest.h>

#include "skin/skin.h"
#include "skin_test_support.h"

namespace {

class Kinds : public ::testing::Test {
protected:
    void Load(const std::vector<std::string>& lines) {
        // 10 x 10 thumbs for horizontal (up) and vertical (left) track bars.
        BmpLayout s;
        s.width = 10;
        s.height = 10;
        // Two pixels carry the key colour, one on the left edge and one on the top edge, so
        // drawing tests can see the page through them.
        const auto thumb = MakeBmp(s, [](int x, int y) {
            return (x == 0 && y == 5) || (x == 5 && y == 0) ? 0xFF00FFu : 0x00FF00u;
        });
        WriteFile(folder.Path() / "scroll_arrow_up.bmp", thumb);
        WriteFile(folder.Path() / "scroll_arrow_left.bmp", thumb);
        folder.WritePage(lines);
        page.reset(folder.Load([this](TSkin*, TSkinButton* c) { events.push_back(c->Name); }));
        ASSERT_TRUE(page);
    }
    TSkinButton* C(const char* n) { return FindControl(page.get(), n); }
    TColorRef At(int x, int y) const { return page->Work().Pixel(x, y); }

    // Members are destroyed in reverse order, so the page goes before its folder and the host.
    FakeHost host;
    SkinFolder folder{300, 200};
    PagePtr page;
    std::vector<QString> events;
};

TEST_F(Kinds, SpinBoxRangeAndParts) {
    Load({"SP, 10,10,60,20"});
    MakeSpinBox(page.get(), "SP", 0, 129, 129, true, "");
    const TSkinButton* sp = C("SP");
    // No text area: the value area is 16 pixels short, arrows split in the 16-pixel column.
    EXPECT_EQ(sp->ValuePart.Rect(), (SkinRect{10, 10, 54, 30}));
    EXPECT_EQ(sp->TextRect, (SkinRect{10, 10, 54, 30}));
    EXPECT_EQ(sp->UpPart.Rect(), (SkinRect{54, 10, 70, 20}));
    EXPECT_EQ(sp->DownPart.Rect(), (SkinRect{54, 20, 70, 30}));
    EXPECT_EQ(sp->Caption, QString("129"));
    // The value starts at its maximum, so a click on the up arrow neither steps nor raises an
    // event.
    ClickAt(page.get(), 60, 12);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(sp->SpinValue, 129);
    ClickAt(page.get(), 60, 25);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(sp->SpinValue, 128);
    EXPECT_EQ(sp->Caption, QString("128"));
    EXPECT_FALSE(page->Dirty);  // the new value is on the screen at once
    // A click on the value is an event too; ValueClicked marks it.
    ClickAt(page.get(), 20, 20);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(sp->ValueClicked);
    SetSpinValue(page.get(), "SP", 500, "");
    EXPECT_EQ(sp->SpinValue, 129);
}

TEST_F(Kinds, SpinBoxWithTextAreaAndNoNumber) {
    Load({"SP, 10,10,60,20,12,12,30,16"});
    MakeSpinBox(page.get(), "SP", 1, 5, 3, false, "three");
    // The text area ends at 12 + 30 = 42, and the arrows start right there instead of 16 pixels
    // from the edge.
    EXPECT_EQ(C("SP")->ValuePart.right, 42);
    EXPECT_EQ(C("SP")->UpPart.left, 42);
    EXPECT_EQ(C("SP")->Caption, QString("three"));
    ClickAt(page.get(), 60, 12);
    EXPECT_EQ(C("SP")->SpinValue, 4);
    // Without number display a step clears the given caption, which belonged to the old value.
    EXPECT_EQ(C("SP")->Caption, QString());
}

TEST_F(Kinds, TrackBarGeometry) {
    Load({"TB, 10,10,110,10", "RV, 10,40,110,10", "VB, 200,10,10,110", "NT, 10,70,110,10"});
    MakeTrackBar(page.get(), "TB", 0, 10, 5, false, true, false, 0, 0, 0, 0, false);
    const TSkinButton* tb = C("TB");
    ASSERT_TRUE(tb->ShowThumb);
    // The thumb of 10 pixels can travel 110 - 10 = 100 pixels, so position 5 of 0 to 10 puts it 50
    // from the start.
    EXPECT_EQ(tb->ThumbArea.left - tb->TrackArea.left, 50);
    EXPECT_EQ(tb->ThumbArea.Rect(), (SkinRect{60, 10, 70, 20}));

    MakeTrackBar(page.get(), "RV", -5, 5, -5, true, true, false, 0, 0, 0, 0, false);
    // On a reversed bar the minimum, here -5, sits at the right end.
    EXPECT_EQ(C("RV")->ThumbArea.right, C("RV")->TrackArea.right);

    // Same flags as TB; the upright rectangle alone makes the bar vertical.
    MakeTrackBar(page.get(), "VB", 0, 10, 10, false, true, false, 0, 0, 0, 0, false);
    const TSkinButton* vb = C("VB");
    EXPECT_TRUE(vb->Vertical);
    EXPECT_EQ(vb->ThumbSide, 2);
    EXPECT_EQ(vb->ThumbArea.top, vb->TrackArea.top);  // larger values sit higher
    SetTrackBarPosition(page.get(), "VB", 0);
    EXPECT_EQ(vb->ThumbArea.bottom, vb->TrackArea.bottom);
    SetTrackBarPosition(page.get(), "VB", 99);
    EXPECT_EQ(vb->TrackPosition, 10);

    // No arrow bitmap for side 1: no thumb, the position point moves instead.
    MakeTrackBar(page.get(), "NT", 0, 10, 5, false, true, true, 0, 0, 0, 0, false);
    EXPECT_FALSE(C("NT")->ShowThumb);
    // Without a thumb the whole length counts: 110 * 5 / 10 = 55.
    EXPECT_EQ(C("NT")->PositionPointX, 10 + 55);
}

TEST_F(Kinds, TrackBarClickOnTrackAndDrag) {
    Load({"TB, 10,10,110,10"});
    MakeTrackBar(page.get(), "TB", 0, 10, 5, false, true, false, 0, 0, 0, 0, false);
    // The thumb centre can lie between 15 and 115, so a click at 12 is taken as the start.
    ClickAt(page.get(), 12, 15);  // 2 pixels right of the start
    EXPECT_EQ(C("TB")->TrackPosition, 0);
    EXPECT_EQ(events.size(), 1u);
    ClickAt(page.get(), 12, 15);  // already 0: no event
    EXPECT_EQ(events.size(), 1u);

    // Drag the thumb (at 10..20) to the right: one event per position step.
    events.clear();
    // Hover first, then press. Moving 30 pixels at 10 per position makes three steps, and the
    // release adds no event.
    HandleMouse(page.get(), 15, 15, false, true);
    HandleMouse(page.get(), 15, 15, true, true);
    for (int x = 16; x <= 45; ++x)
        HandleMouse(page.get(), x, 15, true, true);
    EXPECT_EQ(C("TB")->TrackPosition, 3);
    EXPECT_EQ(events.size(), 3u);
    HandleMouse(page.get(), 45, 15, false, true);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(C("TB")->ThumbArea.left, 10 + 30);
}

TEST_F(Kinds, VerticalAndReversedClicksMapToPositions) {
    Load({"VB, 200,10,10,110", "RV, 10,40,110,10"});
    MakeTrackBar(page.get(), "VB", 0, 10, 0, false, true, false, 0, 0, 0, 0, false);
    ClickAt(page.get(), 205, 12);  // near the top: the largest value
    EXPECT_EQ(C("VB")->TrackPosition, 10);
    EXPECT_EQ(C("VB")->ThumbArea.top, 10);
    // Measured from the bottom, (115 - 70) / 10 = 4.5, and this tie goes to 5.
    ClickAt(page.get(), 205, 70);  // the middle of the usable track 15..115
    EXPECT_EQ(C("VB")->TrackPosition, 5);

    MakeTrackBar(page.get(), "RV", -5, 5, 0, true, true, false, 0, 0, 0, 0, false);
    ClickAt(page.get(), 12, 45);  // left end of a reversed bar: the largest value
    EXPECT_EQ(C("RV")->TrackPosition, 5);
    EXPECT_EQ(C("RV")->ThumbArea.left, 10);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(Kinds, TrackBarDrawing) {
    Load({"TB, 10,10,110,10", "DB, 10,40,110,10"});
    MakeTrackBar(page.get(), "TB", 0, 10, 5, false, true, false, 0, 0, 0, 0, false);
    Repaint(page.get(), "TB", false);
    EXPECT_EQ(At(12, 12), SkinFolder::kDown);  // filled up to the thumb centre
    EXPECT_EQ(At(59, 12), SkinFolder::kDown);
    // The thumb covers 60 to 70, so the fill ends at its centre, 65. That is why this key pixel
    // shows the normal look and the other one, at 60, the down look.
    EXPECT_EQ(At(65, 10), SkinFolder::kNormal);  // key pixel (5, 0) just past the fill
    EXPECT_EQ(At(62, 12), 0x00FF00u);            // thumb pixel
    EXPECT_EQ(At(60, 15), SkinFolder::kDown);    // key pixel (0, 5) left out
    EXPECT_EQ(At(100, 12), SkinFolder::kNormal);

    MakeTrackBar(page.get(), "DB", 0, 10, 5, false, true, false, 0, 0, 0, 0, false);
    SetControlEnabled(page.get(), "DB", false);
    // A disabled bar shows neither fill nor thumb; row 45 would cross the thumb's middle.
    for (int x = 10; x < 119; ++x)
        EXPECT_EQ(At(x, 45), SkinFolder::kNormal) << x;
}

TEST_F(Kinds, ProgressBarCaptionAndBar) {
    Load({"PB, 10,10,100,30"});
    MakeProgressBar(page.get(), "PB", 0, 100, 42, 50, true, false);
    EXPECT_EQ(C("PB")->Caption, QString("42%"));
    Repaint(page.get(), "PB", false);
    // The bar fills 42 of 100 pixels, from 10 up to but not including 52. As 42 is under the
    // threshold of 50, the down look is used.
    EXPECT_EQ(At(12, 12), SkinFolder::kDown);
    EXPECT_EQ(At(51, 12), SkinFolder::kDown);
    EXPECT_EQ(At(52, 12), SkinFolder::kNormal);
    SetBarPosition(page.get(), "PB", -1);
    EXPECT_EQ(C("PB")->Caption, QString("?"));
    SetBarPosition(page.get(), "PB", 80);  // above the threshold: the over look
    EXPECT_EQ(At(12, 12), SkinFolder::kOver);
    // Caption off and direction reversed: the fill now covers 68 to 110.
    MakeProgressBar(page.get(), "PB", 0, 100, 42, 50, false, true);
    Repaint(page.get(), "PB", false);
    EXPECT_EQ(C("PB")->Caption, QString());
    EXPECT_EQ(At(12, 12), SkinFolder::kNormal);
    EXPECT_EQ(At(107, 12), SkinFolder::kDown);
    // A progress bar does not react to clicks.
    ClickAt(page.get(), 20, 20);
    EXPECT_TRUE(events.empty());
    // Text rounds down, the bar up.
    SetBarRange(page.get(), "PB", 0, 1000, 999);
    EXPECT_EQ(C("PB")->Caption, QString());
    // With the caption on again, 99.9 percent reads as 99%.
    MakeProgressBar(page.get(), "PB", 0, 1000, 999, 50, true, false);
    EXPECT_EQ(C("PB")->Caption, QString("99%"));
}

TEST_F(Kinds, SwatchesAndOverlays) {
    Load({"SW, 10,10,20,20", "OV, 50,10,20,20", "SP, 100,10,60,10"});
    MakeColorSwatch(page.get(), "SW", false);
    SetOverlayColor(page.get(), "SW", kNoColor, 255, true);
    EXPECT_EQ(At(15, 15), SkinFolder::kNormal);  // only its look
    SetOverlayColor(page.get(), "SW", 0x0000FF, 255, true);
    EXPECT_EQ(At(15, 15), 0x0000FFu);

    MakeColorOverlay(page.get(), "OV", 0, 0x1C8);  // alpha AND 255 = 200
    EXPECT_EQ(C("OV")->OverlayAlpha, 200);
    SetOverlayColor(page.get(), "OV", MakeRgb(255, 0, 0), 200, true);
    // The overlay weighs 200 and the normal look, 0x10 per channel, the remaining 55: red is 51880
    // >> 8 = 202, green and blue are 880 >> 8 = 3.
    const int mixed = (200 * 255 + 55 * 0x10) >> 8;
    const int dark = (55 * 0x10) >> 8;
    EXPECT_EQ(At(55, 15), MakeRgb(mixed, dark, dark));

    MakeColorSwatch(page.get(), "SP", false);
    SetSwatchSpectrum(page.get(), "SP", true);
    EXPECT_EQ(At(100, 12), MakeRgb(255, 0, 0));
    ClickAt(page.get(), 15, 15);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(Kinds, PictureLoadsOnceAndFallsBackToBackground) {
    Load({"PIC, 10,10,40,30", "SRC, 5,5,20,10"});
    BmpLayout s;
    s.width = 60;
    s.height = 40;
    // Red and green hold the pixel's own coordinates, so a colour read on the page tells which
    // source pixel was drawn.
    WriteFile(folder.Path() / "pics" / "p.bmp",
              MakeBmp(s, [](int x, int y) { return MakeRgb(x, y, 200); }));
    MakePicture(page.get(), "PIC", "SRC");
    // SRC only lends its rectangle as the part of the file to show, and is hidden.
    EXPECT_FALSE(C("SRC")->Visible);
    EXPECT_FALSE(C("PIC")->Enabled);
    // The backslash in the name must work as a folder separator.
    LoadPicture(page.get(), "PIC", folder.Path(), "pics\\p.bmp");
    // The source part (5, 5) is narrower than the area: the area shrinks to 20 x 10.
    EXPECT_EQ(At(10, 10), MakeRgb(5, 5, 200));
    EXPECT_EQ(At(29, 19), MakeRgb(24, 14, 200));
    EXPECT_EQ(At(30, 10), SkinFolder::kNormal);
    // Marks the area, so that a second drawing of the same file would be noticed.
    page->Work().Fill({10, 10, 50, 40}, 0x999999);
    LoadPicture(page.get(), "PIC", folder.Path(), "pics\\p.bmp");  // same file: nothing
    EXPECT_EQ(At(10, 10), 0x999999u);
    LoadPicture(page.get(), "PIC", folder.Path(), "missing.bmp");
    EXPECT_EQ(At(10, 10), SkinFolder::kNormal);
    Repaint(page.get(), "", false);  // the ordinary drawing leaves the picture alone
    ClickAt(page.get(), 20, 20);
    EXPECT_TRUE(events.empty());
}

TEST_F(Kinds, ControlImagesPaintIntoPageLooks) {
    Load({"UP, 10,10,20,20"});
    WriteSolidBmp(folder.Path() / "u_n.bmp", 20, 20, 0x0000AA);
    WriteSolidBmp(folder.Path() / "u_o.bmp", 20, 20, 0x00AA00);
    EXPECT_TRUE(
        SetControlImages(page.get(), "UP", folder.Path(), "u_n.bmp", "u_o.bmp", "", "", false));
    EXPECT_EQ(At(12, 12), 0x0000AAu);
    EXPECT_EQ(page->Disable->Pixel(12, 12), 0x0000AAu);  // disabled defaults to normal
    EXPECT_EQ(page->Over->Pixel(12, 12), 0x00AA00u);
    // The down look of the page stays as it was.
    EXPECT_EQ(page->Down->Pixel(12, 12), SkinFolder::kDown);
    EXPECT_FALSE(SetControlImages(page.get(), "UP", folder.Path(), "u_n.bmp", "u_o.bmp", "", "",
                                  false));  // remembered: nothing new
    // The result is also false for a control that does not exist.
    EXPECT_FALSE(SetControlImages(page.get(), "Nope", folder.Path(), "u_n.bmp", "", "", "", false));
}

}  // namespace
