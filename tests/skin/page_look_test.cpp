// Page pictures that keep only parts of themselves, or nothing, still give every pixel
// they are asked for: what they no longer hold comes from their file again.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <set>
#include <utility>

#include "skin/bitmap_loader.h"
#include "skin/skin_surface.h"
#include "skin_test_support.h"
#include "tests/support/wait_for.h"

namespace {

constexpr int kW = 40;
constexpr int kH = 30;

// Every pixel different enough that a misplaced copy shows.
uint32_t Index(int x, int y) {
    return static_cast<uint32_t>((x * 7 + y * 13) % 200);
}
TColorRef Colour(int x, int y) {
    return MakeRgb(x * 6, y * 8, (x + y) * 3);
}
TColorRef PaletteColour(uint32_t i) {
    return MakeRgb(static_cast<int>(i), 255 - static_cast<int>(i), static_cast<int>(i) / 2);
}

class CutLook : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        TestApp();
        file = std::filesystem::path(dir.path().toStdString()) / "look.bmp";
        Write(kW, kH);
        auto look = LoadSkinLook(file);
        ASSERT_TRUE(look);
        ASSERT_EQ(look->IsIndexed(), GetParam() == 8);
        picture = std::make_unique<PageLook>(std::move(*look));
    }
    void Write(int w, int h) {
        BmpLayout s;
        s.width = w;
        s.height = h;
        s.depth = GetParam();
        if (s.depth == 8) {
            for (uint32_t i = 0; i < 256; ++i)
                s.palette.push_back(PaletteColour(i));
        }
        WriteFile(file, MakeBmp(s, [&](int x, int y) {
                      return s.depth == 8 ? Index(x, y) : Colour(x, y);
                  }));
    }
    TColorRef Want(int x, int y) const {
        return GetParam() == 8 ? PaletteColour(Index(x, y)) : Colour(x, y);
    }
    // The picture's rect copied into a grey bitmap, checked against the file.
    void ExpectCopies(const SkinRect& rect) {
        Bitmap24 out(kW, kH);
        out.Fill(out.Bounds(), 0x777777);
        picture->CopyTo(out, rect);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const TColorRef want = rect.Contains(x, y) ? Want(x, y) : 0x777777u;
                ASSERT_EQ(out.Pixel(x, y), want) << x << "," << y;
            }
        }
    }

    QTemporaryDir dir;
    std::filesystem::path file;
    std::unique_ptr<PageLook> picture;
};

TEST_P(CutLook, PixelsOutsideTheKeptPartsComeFromTheFile) {
    const std::size_t whole = picture->HeldBytes();
    picture->KeepOnly({{2, 3, 12, 9}, {10, 5, 20, 20}});
    EXPECT_LT(picture->HeldBytes(), whole);
    ExpectCopies({4, 5, 18, 9});  // inside the kept parts
    EXPECT_LT(picture->HeldBytes(), whole);
    ExpectCopies({0, 0, kW, kH});  // beyond them: decoded whole again
    EXPECT_EQ(picture->Pixel(39, 29), Want(39, 29));
}

TEST_P(CutLook, ReleasedPictureDecodesAgainAndKeepsWhatWasPasted) {
    picture->KeepOnly({{0, 0, 20, 20}});
    Bitmap24 own(6, 6);
    own.Fill(own.Bounds(), 0x123456);
    picture->PasteFrom(own, own.Bounds(), 5, 5);
    picture->Release();
    EXPECT_EQ(picture->HeldBytes(), static_cast<std::size_t>(own.Stride() * own.Height()));
    EXPECT_EQ(picture->Pixel(7, 7), 0x123456u);
    EXPECT_EQ(picture->Pixel(4, 4), Want(4, 4));
    EXPECT_EQ(picture->Pixel(30, 25), Want(30, 25));
    // A second picture pasted over the same place replaces the first.
    own.Fill(own.Bounds(), 0x654321);
    picture->PasteFrom(own, own.Bounds(), 5, 5);
    EXPECT_EQ(picture->Pixel(10, 10), 0x654321u);
}

TEST_P(CutLook, FileChangedAfterLoadingGivesNoStrangePixels) {
    picture->KeepOnly({{0, 0, 10, 10}});
    Write(kW / 2, kH);  // another size: cannot stand in for the picture
    ExpectCopies({0, 0, 10, 10});
    Bitmap24 out(kW, kH);
    out.Fill(out.Bounds(), 0x777777);
    picture->CopyTo(out, {0, 0, kW, kH});
    EXPECT_EQ(out.Pixel(5, 5), Want(5, 5));
    EXPECT_EQ(out.Pixel(30, 20), 0x777777u);  // not held, not decodable: left alone
    std::filesystem::remove(file);
    picture->Release();
    EXPECT_EQ(picture->Pixel(5, 5), 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, CutLook, ::testing::Values(8, 24));

TEST(PageLookWithoutFile, KeepsEverything) {
    Bitmap24 b(8, 8);
    b.Fill(b.Bounds(), 0x00AA00);
    PageLook look(std::move(b));
    look.KeepOnly({{0, 0, 2, 2}});
    look.Release();
    EXPECT_EQ(look.Pixel(7, 7), 0x00AA00u);
}

std::size_t HeldByPictures(TSkin* page) {
    std::size_t n = 0;
    for (const PageLook* l : {page->Normal.get(), page->Over.get(), page->Down.get(),
                              page->Disable.get(), page->Hide.get()}) {
        n += l->HeldBytes();
    }
    return n;
}

// A page whose window is not shown lets its pictures go once its events are done; a
// hidden window's page does the same; drawing afterwards looks as before.
TEST(UnseenPage, DropsItsPicturesAndDrawsTheSameFromTheFiles) {
    SkinFolder f;
    f.WritePage({"A, 10,10,30,20", "B, 60,10,30,20"});
    QWidget owner;
    PagePtr page(f.Load({}, &owner));
    ASSERT_TRUE(page && page->Image);
    EXPECT_TRUE(testsupport::WaitFor([&] { return HeldByPictures(page.get()) == 0; }));
    TSkinButton* a = FindControl(page.get(), "A");
    a->HitArea.Hovered = true;
    Repaint(page.get(), "A", false);
    EXPECT_EQ(page->Work().Pixel(20, 15), SkinFolder::kOver);
    EXPECT_EQ(page->Work().Pixel(70, 15), SkinFolder::kNormal);
    SetControlEnabled(page.get(), "B", false);
    EXPECT_EQ(page->Work().Pixel(70, 15), SkinFolder::kDisable);

    owner.show();
    ASSERT_TRUE(testsupport::WaitFor([&] { return page->Image->isVisible(); }));
    testsupport::Drain();
    a->HitArea.Pressed = true;
    Repaint(page.get(), "A", false);
    testsupport::Drain();
    EXPECT_GT(HeldByPictures(page.get()), 0u) << "a shown page keeps what it decoded";
    owner.hide();
    EXPECT_TRUE(testsupport::WaitFor([&] { return HeldByPictures(page.get()) == 0; }));
    EXPECT_EQ(page->Work().Pixel(20, 15), SkinFolder::kDown);
}

TEST(DisjointCover, CoversTheUnionExactlyWithoutOverlap) {
    const SkinRect bounds{0, 0, 30, 20};
    const std::vector<std::vector<SkinRect>> cases = {
        {},
        {{5, 5, 5, 9}},                                                    // empty
        {{2, 2, 8, 8}, {4, 4, 12, 6}},                                     // overlapping
        {{0, 0, 10, 5}, {10, 0, 20, 5}, {0, 5, 20, 10}},                   // touching: one piece
        {{3, 3, 20, 15}, {5, 5, 8, 8}},                                    // nested
        {{-5, -5, 4, 4}, {25, 15, 40, 40}, {1, 30, 9, 40}},                // beyond the bounds
        {{0, 0, 30, 1}, {0, 19, 30, 20}, {0, 0, 1, 20}, {29, 0, 30, 20}},  // a frame
    };
    for (const auto& rects : cases) {
        const auto pieces = DisjointCover(rects, bounds);
        std::set<std::pair<int, int>> want;
        for (const SkinRect& r : rects) {
            const SkinRect c = r.Intersected(bounds);
            for (int y = c.top; y < c.bottom; ++y)
                for (int x = c.left; x < c.right; ++x)
                    want.insert({x, y});
        }
        std::set<std::pair<int, int>> got;
        std::size_t count = 0;
        for (const SkinRect& p : pieces) {
            ASSERT_FALSE(p.IsEmpty());
            for (int y = p.top; y < p.bottom; ++y)
                for (int x = p.left; x < p.right; ++x, ++count)
                    got.insert({x, y});
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(count, got.size()) << "pieces overlap";
    }
    EXPECT_EQ(DisjointCover({{0, 0, 10, 5}, {10, 0, 20, 5}, {0, 5, 20, 10}}, bounds).size(), 1u);
}

// A page on a window of its own and its twin, loaded from the same files without one: the
// twin is drawn alike and shows what the page's pixels must be.
struct PageAndTwin {
    PageAndTwin() {
        f.WritePage({"A, 10,10,30,20", "B, 60,10,30,20"});
        owner.resize(f.width, f.height);
        page.reset(f.Load({}, &owner));
        twin.reset(f.Load());
    }
    SkinFolder f;
    QWidget owner;
    PagePtr page;
    PagePtr twin;
};

// Half a second after it was drawn, an unseen page packs its work bitmap: every pixel comes
// back exactly, drawing into the packed page is drawing into the same pixels, and showing
// the window unpacks it before the first paint.
TEST(UnseenPage, PacksItsWorkBitmapAndGivesBackTheSamePixels) {
    PageAndTwin pages;
    QWidget& owner = pages.owner;
    PagePtr& page = pages.page;
    PagePtr& twin = pages.twin;
    ASSERT_TRUE(page && twin && page->Image);
    for (TSkin* p : {page.get(), twin.get()}) {
        SetCaption(p, "A", QStringLiteral("Go"));
        FindControl(p, "B")->HitArea.Hovered = true;
        Repaint(p, "B", false);
    }
    ASSERT_TRUE(testsupport::WaitFor([&] { return page->WorkPacked(); }, 5000));
    EXPECT_EQ(page->Work(), twin->Work());
    EXPECT_FALSE(page->WorkPacked());

    // A draw packs it again afterwards, and a draw into the packed page is exact too.
    for (TSkin* p : {page.get(), twin.get()})
        SetControlEnabled(p, "A", false);
    ASSERT_TRUE(testsupport::WaitFor([&] { return page->WorkPacked(); }, 5000));
    for (TSkin* p : {page.get(), twin.get()})
        Repaint(p, "A", false);
    EXPECT_EQ(page->Work(), twin->Work());

    ASSERT_TRUE(testsupport::WaitFor([&] { return page->WorkPacked(); }, 5000));
    owner.show();
    ASSERT_TRUE(testsupport::WaitFor([&] { return page->Image->isVisible(); }));
    EXPECT_FALSE(page->WorkPacked());
    const QImage shown = page->Image->grab().toImage();
    EXPECT_EQ(shown.pixelColor(61, 11).rgb() & 0xFFFFFFu, SkinFolder::kOver) << "B hovered";
    EXPECT_EQ(shown.pixelColor(11, 11).rgb() & 0xFFFFFFu, SkinFolder::kDisable) << "A disabled";
}

// A page under another one on a shown window lets its pictures go once drawn, keeps its
// work bitmap as it is (the window may paint it), and draws the same afterwards.
TEST(CoveredPage, DropsItsPicturesButNotItsWorkBitmap) {
    PageAndTwin pages;
    QWidget& owner = pages.owner;
    PagePtr& page = pages.page;
    PagePtr& twin = pages.twin;
    ASSERT_TRUE(page && twin && page->Image);
    owner.show();
    ASSERT_TRUE(testsupport::WaitFor([&] { return page->Image->isVisible(); }));
    SetPageCovered(page.get(), true);
    for (TSkin* p : {page.get(), twin.get()}) {
        FindControl(p, "A")->HitArea.Hovered = true;
        Repaint(p, "A", false);
    }
    EXPECT_TRUE(testsupport::WaitFor([&] { return HeldByPictures(page.get()) == 0; }));
    EXPECT_FALSE(page->WorkPacked());
    for (TSkin* p : {page.get(), twin.get()})
        SetControlEnabled(p, "B", false);
    EXPECT_EQ(page->Work(), twin->Work());

    SetPageCovered(page.get(), false);
    FindControl(page.get(), "A")->HitArea.Pressed = true;
    Repaint(page.get(), "A", false);
    testsupport::Drain();
    EXPECT_GT(HeldByPictures(page.get()), 0u) << "the page on top keeps what it decoded";
}

}  // namespace
