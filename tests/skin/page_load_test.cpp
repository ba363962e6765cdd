/*
 * Writes small skin folders to disk, loads pages from them and checks what the loader made of the
 * INI lines and bitmaps: control rectangles, slants, text areas, colours, arrows and page size.
 * Each test builds its own folder, so files must be written before the load call and nothing
 * carries over between tests. Results are read straight from the page's fields or through
 * FindControl, where a null result means the line was dropped. Broken or extreme input must give
 * either no page or one that still takes mouse and repaint calls.
 */
#include <gtest/gtest.h>

#include "skin/skin.h"
#include "skin/skin_surface.h"
#include "skin_test_support.h"

namespace {

TEST(PageLoad, ControlLinesFromThePageFile) {
    SkinFolder f(400, 100);
    f.WritePage({"Close, 300,8,20,20", "Once,ONCE,300,40,20,20", "NoSpace,300,8,20,20",
                 "ZeroW, 300,8,0,20", "Edge, 390,90,10,10", "Slant, 10,10,200,30,20",
                 "Slant2, 10,10,200,30,20,-20", "Text, 10,10,200,30,40,12,100,16",
                 "Out, 10,10,200,30,5,12,300,16", "Close, 1,1,5,5", "Neg, -5,0,10,10"},
                "OffsetX=0\n");
    PagePtr page(f.Load());
    ASSERT_TRUE(page);
    auto rect = [&](const char* n) {
        const TSkinButton* c = FindControl(page.get(), n);
        // A missing control gives a rectangle no line here produces, so the comparison fails
        // instead of dereferencing null.
        return c ? c->Rect : SkinRect{-1, -1, -1, -1};
    };
    EXPECT_EQ(rect("Close"), (SkinRect{300, 8, 320, 28}));  // the first of two wins
    EXPECT_FALSE(FindControl(page.get(), "Close")->Once);
    EXPECT_TRUE(FindControl(page.get(), "Once")->Once);
    // The name must be followed by a comma and a space, or by the ONCE word as in the line before
    // it; this line has neither and is dropped.
    EXPECT_EQ(FindControl(page.get(), "NoSpace"), nullptr);
    EXPECT_EQ(FindControl(page.get(), "ZeroW"), nullptr);
    EXPECT_EQ(rect("Edge"), (SkinRect{390, 90, 399, 99}));  // one short of the edges
    // The minus sign of the left edge is lost: -5 becomes 5, and the right edge is 5 + 10 = 15.
    EXPECT_EQ(rect("Neg"), (SkinRect{5, 0, 15, 10}));

    const TSkinButton* s = FindControl(page.get(), "Slant");
    // A single slant value applies to both sides. The text area starts after it, at 10 + 20 = 30,
    // and keeps the right edge 210.
    EXPECT_EQ(s->SlantLeft, 20);
    EXPECT_EQ(s->SlantRight, 20);
    EXPECT_EQ(s->TextRect, (SkinRect{30, 10, 210, 40}));
    const TSkinButton* s2 = FindControl(page.get(), "Slant2");
    EXPECT_EQ(s2->SlantRight, -20);
    // A negative right slant also narrows the text area from the right: 210 - 20 = 190.
    EXPECT_EQ(s2->TextRect, (SkinRect{30, 10, 190, 40}));
    // Eight numbers give a text area in place of slants: 40,12,100,16 becomes 40,12 to 140,28. In
    // "Out" the area would run from 5 to 305, past the control's 10 to 210, so it keeps the
    // control's own left and right edges.
    const TSkinButton* t = FindControl(page.get(), "Text");
    EXPECT_EQ(t->TextRect, (SkinRect{40, 12, 140, 28}));
    EXPECT_EQ(t->SlantLeft, 0);
    // Sticking out horizontally: only the vertical part is taken.
    EXPECT_EQ(FindControl(page.get(), "Out")->TextRect, (SkinRect{10, 12, 210, 28}));

    // Inverse of the centre pixel of Normal.
    EXPECT_EQ(FindControl(page.get(), "Close")->BaseColor, SkinFolder::kNormal);
    EXPECT_EQ(FindControl(page.get(), "Close")->Fonts[3].Color, SkinFolder::kNormal ^ 0xFFFFFFu);
    // Right after loading, the work bitmap is a plain copy of the normal picture.
    EXPECT_EQ(page->Work(), page->Normal->ToBitmap());
}

TEST(PageLoad, OffsetsMoveRectanglesButNotTextAreas) {
    SkinFolder f(400, 100);
    f.WritePage({"A, 10,10,200,30,40,12,100,16"}, "OffsetX=5\nOffsetY=-3\n");
    PagePtr page(f.Load());
    ASSERT_TRUE(page);
    const TSkinButton* a = FindControl(page.get(), "A");
    // The offsets shift both edges and keep the size: x 10 + 5 = 15 and 215, y 10 - 3 = 7 and 37.
    // The text area is taken as written in the file.
    EXPECT_EQ(a->Rect, (SkinRect{15, 7, 215, 37}));
    EXPECT_EQ(a->TextRect, (SkinRect{40, 12, 140, 28}));
}

TEST(PageLoad, BrokenFilesNeverCrash) {
    SkinFolder f;
    EXPECT_EQ(f.Load(), nullptr);  // no INI at all
    WriteFile(f.Path() / "page.ini", std::string("[SCREEN]\nNormal=missing.bmp\n"));
    EXPECT_EQ(f.Load(), nullptr);
    WriteFile(f.Path() / "page.ini", std::string("[SCREEN]\nOver=o.bmp\n"));
    EXPECT_EQ(f.Load(), nullptr);
    // Begins with the BMP signature but is shorter than a file header, so checking the first two
    // bytes alone would not reject it.
    WriteFile(f.Path() / "zero.bmp", std::string("BM garbage"));
    WriteFile(f.Path() / "page.ini", std::string("[SCREEN]\nNormal=zero.bmp\n"));
    EXPECT_EQ(f.Load(), nullptr);
    WriteFile(f.Path() / "page.ini", std::string("\x01\x02[[[\n=\n[BUTTONPOS\n"));
    EXPECT_EQ(f.Load(), nullptr);

    // Only Normal: every other look is absent and the page still works.
    WriteSolidBmp(f.Path() / "n.bmp", 50, 50, 0x101010);
    WriteFile(f.Path() / "page.ini",
              std::string("[SCREEN]\nNormal=n.bmp\nOver=nothere.bmp\nDown=\nMask=nomask.bmp\n"
                          "TransparentColor=1,2\n[BUTTONPOS]\nA=A, 1,1,10,10\nB=\nC=,,,\n"
                          "D=D, 1,1,-4,10\n"));
    PagePtr page(f.Load());
    ASSERT_TRUE(page);
    // Only A survives: B is empty, C has nothing but commas and D has a negative width.
    EXPECT_EQ(page->Controls.size(), 1u);
    EXPECT_FALSE(page->Over);
    EXPECT_FALSE(page->TransparentColor);
    // Hover, press and release ask for the over and down looks, which this page does not have.
    HandleMouse(page.get(), 5, 5, false, true);
    HandleMouse(page.get(), 5, 5, true, true);
    HandleMouse(page.get(), 5, 5, false, true);
    Repaint(page.get(), "", true);
    EXPECT_EQ(PlaceWindow(page.get(), 0, 0, 10, 10, false, 0xFFFFFF), 0);  // no owner
}

TEST(PageLoad, SubfolderBitmapsButArrowsFromSkinFolder) {
    SkinFolder f;
    const auto root = f.Path();
    WriteSolidBmp(root / "K8" / "n.bmp", 60, 40, 0x00AA00);
    WriteSolidBmp(root / "n.bmp", 60, 40, 0xAA0000);  // must not be taken
    BmpLayout s;
    s.width = 6;
    s.height = 4;
    // The key colour sits on a single pixel, at (0, 2) here and (3, 3) in the other arrow, so
    // reading any other place gives 0x777777 and fails the check.
    WriteFile(root / "scroll_arrow_up.bmp",
              MakeBmp(s, [](int x, int y) { return x == 0 && y == 2 ? 0xFF00FFu : 0x777777u; }));
    WriteFile(root / "scroll_arrow_right_dis.bmp",
              MakeBmp(s, [](int x, int y) { return x == 3 && y == 3 ? 0x00FFFFu : 0x777777u; }));
    WriteSolidBmp(root / "K8" / "scroll_arrow_down.bmp", 6, 4, 0x123456);  // wrong folder
    WriteFile(root / "K8" / "skin_dpi.ini", std::string("[SCREEN]\nNormal=n.bmp\n"));
    // The INI path names a subfolder with a backslash; Normal is looked up next to the INI, the
    // arrows in the root.
    PagePtr page(CreateSkinPage(root, "K8\\skin_dpi.ini", nullptr, nullptr, {}, 0, 0, 0, 0));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Normal->Pixel(0, 0), 0x00AA00u);
    ASSERT_TRUE(page->ArrowBitmaps[0]);
    EXPECT_EQ(page->ArrowKeys[0], 0xFF00FFu);  // (0, height / 2)
    // The only down arrow lies in K8, so its slot stays empty and has no key colour.
    EXPECT_FALSE(page->ArrowBitmaps[2]);
    EXPECT_FALSE(page->ArrowKeys[2]);
    ASSERT_TRUE(page->ArrowBitmaps[7]);
    EXPECT_EQ(page->ArrowKeys[7], 0x00FFFFu);  // (width / 2, height - 1)
    // A second page of the folder draws the very same arrows.
    PagePtr second(CreateSkinPage(root, "K8\\skin_dpi.ini", nullptr, nullptr, {}, 0, 0, 0, 0));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->ArrowBitmaps[0], page->ArrowBitmaps[0]);
    EXPECT_EQ(second->ArrowKeys[7], page->ArrowKeys[7]);
}

TEST(PageLoad, TransparentColourNeedsThreeParts) {
    struct Case {
        const char* value;
        bool transparent;
    };
    // Each part must be within 0 to 255. Black is a valid key, so the test asks whether a value is
    // present rather than whether it is nonzero.
    const Case cases[] = {{"255,0,255", true}, {"255, 0, 256", false}, {"255,0", false},
                          {"-1,0,0", false},   {"0,0,0", true},        {"", false}};
    for (const Case& c : cases) {
        SkinFolder f;
        f.WritePage({}, std::string("TransparentColor=") + c.value + "\n");
        QWidget owner;
        PagePtr page(f.Load({}, &owner));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->TransparentColor.has_value(), c.transparent) << c.value;
    }
}

TEST(PageLoad, MaxSizeCutsEveryState) {
    SkinFolder f(300, 200);
    f.WritePage({"A, 250,10,40,10"});
    // The last two arguments limit the page to 100 by 50, so the 300 by 200 pictures and the work
    // bitmap are cut alike.
    PagePtr page(CreateSkinPage(f.Path(), "page.ini", nullptr, nullptr, {}, 0, 0, 100, 50));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Normal->Width(), 100);
    EXPECT_EQ(page->Over->Height(), 50);
    EXPECT_EQ(page->Work().Width(), 100);
    // Right edge rule against the cut page: 290 -> 99.
    EXPECT_EQ(FindControl(page.get(), "A")->Rect.right, 99);
}

TEST(PageLoad, OwnImageShowsThePageAtItsPlace) {
    SkinFolder f(120, 80);
    f.WritePage({});
    QWidget owner;
    // The image sits at the given 7,9, and a maximum of 0,0 leaves the page at its full 120 by 80.
    PagePtr page(CreateSkinPageOwnImage(f.Path(), "page.ini", &owner, {}, 7, 9, 0, 0));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->Image);
    EXPECT_TRUE(page->OwnsImage);
    EXPECT_EQ(page->Image->geometry(), QRect(7, 9, 120, 80));
    EXPECT_EQ(page->Image->Picture().pixel(5, 5), qRgb(0x10, 0x10, 0x10));
}

}  // namespace

namespace {

TEST(PageLoad, HostileControlLinesAreHarmless) {
    SkinFolder f(100, 60);
    // Numbers at the limits of int make sums such as left + width exceed the range, so edges must
    // be clamped without relying on that sum. "Wide" ends at 99, one short of the page width.
    f.WritePage({"Huge, 2147483647,2147483647,2147483647,2147483647", "Far, 5,-2147483648,10,10",
                 "Slant, 5,5,40,20,2147483647,-2147483648",
                 "Text, 5,5,40,20,2147483647,2147483647,2147483647,2147483647",
                 "Wide, 0,0,2147483647,10", "Tiny, 99,59,1,1", "Ok, 10,10,20,20,-30"});
    PagePtr page(f.Load());
    ASSERT_TRUE(page);
    EXPECT_EQ(FindControl(page.get(), "Far"), nullptr);
    EXPECT_EQ(FindControl(page.get(), "Wide")->Rect, (SkinRect{0, 0, 99, 10}));
    // Every control that survived loading gets a track bar, so its geometry is also worked out
    // from the extreme slants and text areas.
    for (const auto& c : page->Controls) {
        MakeTrackBar(page.get(), c->Name, 0, 10, 3, false, true, false, 0, 0, 0, 0, false);
    }
    SetCaptionUniform(page.get(), "Slant", "Text", 0, 8, 0xFFFFFF, 0, false, true, true, {});
    // The grid starts outside the page and runs past its far edges. Steps of 9 in x flip the
    // parity of x + y, so the button alternates between held and released along each row.
    for (int y = -5; y < 70; y += 7) {
        for (int x = -5; x < 110; x += 9) {
            HandleMouse(page.get(), x, y, (x + y) % 2 == 0, true);
        }
    }
    // The sweep ends at (103, 65) with the button held, as 168 is even; this call releases it
    // before the full repaint.
    HandleMouse(page.get(), 0, 0, false, true);
    Repaint(page.get(), "", true);
}

}  // namespace
