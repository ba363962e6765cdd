/*
 * Sets captions on one-control pages and checks the result in two ways: by the pixels drawn into
 * the page's picture and by the reaction area computed from the text width. Expected widths are
 * measured with Qt's font metrics on the page's own font, so they follow whatever fonts are
 * installed.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "skin/skin.h"
#include "skin/skin_caption.h"
#include "skin_test_support.h"

namespace {

PagePtr LoadOne(SkinFolder& f, const std::string& line) {
    f.WritePage({line});
    return PagePtr(f.Load());
}

TEST(Caption, SingleLineEndsInAnEllipsis) {
    SkinFolder a, b;
    PagePtr pa = LoadOne(a, "E, 10,10,60,20");
    PagePtr pb = LoadOne(b, "E, 10,10,60,20");
    const QString text = "A caption much longer than sixty pixels";
    // Page a shortens the text itself, while page b gets it already shortened by Qt to 56 pixels,
    // the box less 4; equal pictures show that both agree.
    SetCaptionUniform(pa.get(), "E", text, -1, 8, 0xFFFFFF, 0, false, false, false, {});
    const QFontMetrics fm(skin_detail::MakeFont(pb.get(), {8, 0, 0xFFFFFF}));
    const QString elided = fm.elidedText(text, Qt::ElideRight, 60 - 4);
    // Had the text fitted, both pages would match without any shortening.
    ASSERT_NE(elided, text);
    SetCaptionUniform(pb.get(), "E", elided, -1, 8, 0xFFFFFF, 0, false, false, false, {});
    EXPECT_EQ(pa->Work(), pb->Work());
    EXPECT_TRUE(FindControl(pa.get(), "E")->Truncated);
    EXPECT_FALSE(FindControl(pb.get(), "E")->Truncated);
}

// Rows of the box that carry ink, grouped into bands of consecutive rows.
std::vector<std::pair<int, int>> InkBands(const TSkin* page, const SkinRect& box) {
    // A pixel is ink when it differs from the normal look. Both ends of a band are inclusive: ink
    // in rows 12 to 18 and 24 to 30 gives {12, 18} and {24, 30}.
    std::vector<std::pair<int, int>> bands;
    for (int y = box.top; y < box.bottom; ++y) {
        bool ink = false;
        for (int x = box.left; x < box.right && !ink; ++x) {
            ink = page->Work().Pixel(x, y) != SkinFolder::kNormal;
        }
        if (!ink)
            continue;
        if (!bands.empty() && bands.back().second == y - 1) {
            bands.back().second = y;
        } else {
            bands.push_back({y, y});
        }
    }
    return bands;
}

TEST(Caption, WordWrapGivesSeveralCentredLines) {
    SkinFolder f;
    PagePtr page = LoadOne(f, "W, 10,10,50,60");
    // These letters have no dots or accents, so a line of text makes one band.
    SetCaptionUniform(page.get(), "W", "mmm nnn uuu", 0, 8, 0xFFFFFF, 0, false, true, false, {});
    const auto bands = InkBands(page.get(), {10, 10, 60, 70});
    ASSERT_GE(bands.size(), 2u);
    // The block sits in the middle: similar free space above and below.
    const int above = bands.front().first - 10;
    // Row 69 is the last inside the box, which ends at 70.
    const int below = 69 - bands.back().second;
    EXPECT_LE(std::abs(above - below), 4);
}

TEST(Caption, WordWiderThanTheBoxIsBroken) {
    SkinFolder f;
    PagePtr page = LoadOne(f, "W, 10,10,40,60");
    // One word without spaces: wrapping between words alone would leave a single band.
    SetCaptionUniform(page.get(), "W", "Tastenbelegungsverwaltung", -1, 8, 0xFFFFFF, 0, false, true,
                      false, {});
    EXPECT_GE(InkBands(page.get(), {10, 10, 50, 70}).size(), 2u);
}

TEST(Caption, RightAlignedFitHitAreaEndsAtTheControlEdge) {
    SkinFolder f(300, 100);
    PagePtr page = LoadOne(f, "R, 10,10,200,20,100,10,80,20");
    SetCaptionUniform(page.get(), "R", "Hi", 1, 8, 0xFFFFFF, 0, false, false, true, {});
    const TSkinButton* r = FindControl(page.get(), "R");
    const QFontMetrics fm(skin_detail::MakeFont(page.get(), r->Fonts[0]));
    EXPECT_EQ(r->HitArea.right, 210);
    // The text area ends at 100 + 80 = 180 and the control at 210. Text 12 pixels wide would make
    // the area start at 164.
    EXPECT_EQ(r->HitArea.left, 180 - 4 - fm.horizontalAdvance("Hi"));
    // Without text a right-aligned control reacts between its text area and its edge.
    SetCaptionUniform(page.get(), "R", "", 1, 8, 0xFFFFFF, 0, false, false, true, {});
    EXPECT_EQ(r->HitArea.Rect(), (SkinRect{180, 10, 210, 30}));
}

TEST(Caption, PageFontChangeRepaintsAndRemeasures) {
    SkinFolder f;
    PagePtr page = LoadOne(f, "L, 10,10,200,20");
    SetCaptionUniform(page.get(), "L", "Some words", -1, 8, 0xFFFFFF, 0, false, false, true, {});
    const int before = FindControl(page.get(), "L")->HitArea.right;
    SetPageFont(page.get(), page->FontName, page->FontCharset, true);  // nothing changed
    EXPECT_EQ(FindControl(page.get(), "L")->HitArea.right, before);
    // Doubled so that the remeasured text comes out wider whatever the proportions of the new
    // face.
    for (TSkinFont& font : FindControl(page.get(), "L")->Fonts)
        font.Size = 16;
    SetPageFont(page.get(), "DejaVu Serif", page->FontCharset + 1, true);
    EXPECT_EQ(page->FontName, QString("DejaVu Serif"));
    EXPECT_GT(FindControl(page.get(), "L")->HitArea.right, before);
}

}  // namespace
