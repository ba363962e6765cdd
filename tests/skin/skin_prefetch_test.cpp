/*
 * Checks that loading a skin page with a prefetch installed gives the same page as loading it
 * without one. The tests write a skin folder, load it plainly, then build a SkinPrefetch for the
 * same folder, hand it over with InstallSkinPrefetch and load again. Comparing the two results
 * covers intact, damaged and missing pictures as well as the window mask. Taking a picture again
 * afterwards must give nothing, which shows that the loader used the prefetched one.
 */
#include "skin/skin_prefetch.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "host/process_state.h"
#include "skin_test_support.h"

namespace {

// What is compared of a loaded page, held by value so that it outlives the page.
struct Loaded {
    bool over = false, down = false, disable = false, hide = false;
    TColorRef normal = 0, overPixel = 0, downPixel = 0;
    Bitmap24 work;
};

// The page is destroyed on return, so everything needed is copied out first. If loading fails, the
// record keeps its defaults. Pixel (3, 3) can stand for a whole state picture because each one is
// a single solid colour.
Loaded LoadPage(SkinFolder& f) {
    PagePtr page(f.Load());
    Loaded out;
    if (!page)
        return out;
    out.over = page->Over != nullptr;
    out.down = page->Down != nullptr;
    out.disable = page->Disable != nullptr;
    out.hide = page->Hide != nullptr;
    out.normal = page->Normal->Pixel(3, 3);
    out.overPixel = page->Over ? page->Over->Pixel(3, 3) : 0;
    out.downPixel = page->Down ? page->Down->Pixel(3, 3) : 0;
    out.work = page->Work();
    return out;
}

void ExpectSame(const Loaded& a, const Loaded& b) {
    EXPECT_EQ(a.over, b.over);
    EXPECT_EQ(a.down, b.down);
    EXPECT_EQ(a.disable, b.disable);
    EXPECT_EQ(a.hide, b.hide);
    EXPECT_EQ(a.normal, b.normal);
    EXPECT_EQ(a.overPixel, b.overPixel);
    EXPECT_EQ(a.downPixel, b.downPixel);
    EXPECT_EQ(a.work, b.work);
}

// Each state picture lands in its own state, exactly as the loader would decode it, and
// the loader takes every prefetched picture (none is decoded twice).
TEST(SkinPrefetch, ThePageLoadsTheSameAndTakesEveryPicture) {
    SkinFolder f(60, 40);
    f.WritePage({"Button, 2,2,20,10"});
    Loaded plain;
    {
        // The plain load gets its own state, which ends before the prefetch is installed, so it
        // cannot draw on prefetched pictures.
        ScopedProcessState state;
        plain = LoadPage(f);
    }
    ScopedProcessState state;
    auto prefetch = std::make_unique<SkinPrefetch>(f.Path(), std::vector<std::string>{"page.ini"});
    // Ownership moves away in InstallSkinPrefetch; this pointer is kept for the checks below and
    // must not be used after DropSkinPrefetch.
    SkinPrefetch* raw = prefetch.get();
    // One job for each state picture: Normal, Over, Down, Disable and Hide.
    EXPECT_EQ(raw->JobCount(), 5u);
    InstallSkinPrefetch(std::move(prefetch));
    const Loaded fetched = LoadPage(f);
    ExpectSame(plain, fetched);
    EXPECT_EQ(fetched.overPixel, SkinFolder::kOver);
    EXPECT_EQ(fetched.downPixel, SkinFolder::kDown);
    for (const char* name : {"n.bmp", "o.bmp", "d.bmp", "x.bmp", "h.bmp"})
        EXPECT_FALSE(raw->Take(f.Path() / name, 0, 0).has_value()) << name;
    DropSkinPrefetch();
    EXPECT_FALSE(TakePrefetchedLook(f.Path() / "n.bmp", 0, 0).has_value());
}

// What the prefetch cannot or need not do is left to the loader, with the same result.
TEST(SkinPrefetch, BadAndUnusualPicturesGiveTheLoadersResult) {
    struct Case {
        const char* what;
        std::string extraScreen;
        std::function<void(const std::filesystem::path&)> damage;
        std::size_t jobs;
    };
    const std::vector<Case> cases = {
        {"a damaged Over picture", "",
         [](const std::filesystem::path& d) { WriteFile(d / "o.bmp", std::string("BM\x10")); }, 5},
        {"a missing Down picture", "",
         [](const std::filesystem::path& d) { std::filesystem::remove(d / "d.bmp"); }, 5},
        {"a JPEG colour mask", "ColorMask=mask.jpg\n", [](const std::filesystem::path&) {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinFolder f(60, 40);
        f.WritePage({"Button, 2,2,20,10"}, c.extraScreen);
        // The damage is done before both loads, so the plain and the prefetched page meet the same
        // files.
        c.damage(f.Path());
        Loaded plain;
        {
            ScopedProcessState state;
            plain = LoadPage(f);
        }
        ScopedProcessState state;
        auto prefetch =
            std::make_unique<SkinPrefetch>(f.Path(), std::vector<std::string>{"page.ini"});
        // The damaged and the missing file still count as jobs, and the JPEG mask adds none, so
        // the number stays at five.
        EXPECT_EQ(prefetch->JobCount(), c.jobs);
        InstallSkinPrefetch(std::move(prefetch));
        ExpectSame(plain, LoadPage(f));
    }
}

// The window mask is decoded early too, and the window gets the same shape from it.
TEST(SkinPrefetch, TheWindowTakesItsPrefetchedMask) {
    SkinFolder f(60, 40);
    f.WritePage({"Button, 2,2,20,10"}, "Mask=mask.bmp\n");
    BmpLayout layout;
    layout.width = 60;
    layout.height = 40;
    layout.depth = 8;
    // Index 0 is white, the key colour given to PlaceWindow below, so pixels with index 0 are cut
    // out of the window and those with index 1 stay.
    layout.palette = {0xFFFFFF, 0};
    WriteFile(f.Path() / "mask.bmp",
              MakeBmp(layout, [](int x, int y) { return (x + y < 12 || x > 50) ? 0u : 1u; }));
    const auto shapeOf = [&f](bool prefetched) {
        ScopedProcessState state;
        if (prefetched) {
            auto prefetch =
                std::make_unique<SkinPrefetch>(f.Path(), std::vector<std::string>{"page.ini"});
            // Five state pictures and the window mask.
            EXPECT_EQ(prefetch->JobCount(), 6u);
            InstallSkinPrefetch(std::move(prefetch));
        }
        // Declared before the page so that the page is destroyed first, while its owner still
        // exists.
        QWidget owner;
        PagePtr page(f.Load({}, &owner));
        EXPECT_TRUE(page);
        if (!page)
            return QRegion();
        EXPECT_EQ(PlaceWindow(page.get(), 0, 0, 60, 40, false, 0xFFFFFF), 1);
        // Empty in both runs: without a prefetch there was nothing to take, and with one
        // PlaceWindow has already taken the mask.
        EXPECT_FALSE(TakePrefetchedMask(page->MaskFile).has_value());
        return owner.mask();
    };
    const QRegion plain = shapeOf(false);
    EXPECT_FALSE(plain.isEmpty());
    EXPECT_TRUE(plain.contains(QPoint(20, 20)));
    // x = 55 is beyond the limit of 50, so this point is in the strip cut off at the right.
    EXPECT_FALSE(plain.contains(QPoint(55, 20)));
    EXPECT_EQ(shapeOf(true), plain);
}

// Both page files are harmless to name: no job is created, and asking for a picture simply gives
// no value.
TEST(SkinPrefetch, AMissingOrEmptyPageFileStartsNothing) {
    SkinFolder f(60, 40);
    WriteFile(f.Path() / "empty.ini", std::string());
    SkinPrefetch prefetch(f.Path(), {"absent.ini", "empty.ini"});
    EXPECT_EQ(prefetch.JobCount(), 0u);
    EXPECT_FALSE(prefetch.Take(f.Path() / "n.bmp", 0, 0).has_value());
}

}  // namespace
