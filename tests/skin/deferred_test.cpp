/*
 * Checks what happens when a click handler destroys or replaces the page it was called for. Work
 * handed to DeferOnPage during an event waits until the handler has returned; outside an event it
 * runs at once. Pages that their handler destroys are held as plain pointers, since an owning one
 * would destroy them again.
 */
#include <gtest/gtest.h>

#include "skin/skin.h"
#include "skin/skin_surface.h"
#include "skin_test_support.h"

namespace {

TEST(DeferredRebuild, HandlerDestroysItsOwnPage) {
    FakeHost host;
    SkinFolder folder;
    folder.WritePage({"Close,ONCE,10,10,30,20", "Other, 50,10,30,20"});
    QWidget owner;
    std::vector<std::string> order;
    TSkin* page = folder.Load(
        [&](TSkin* p, TSkinButton*) {
            order.push_back("handler");
            DeferOnPage(p, [&] { order.push_back("deferred"); });
            DestroySkinPage(p);
            DestroySkinPage(p);  // twice is harmless
            order.push_back("handler end");
        },
        &owner);
    ASSERT_TRUE(page);
    // Taken before the click, because the page can no longer be read after it; QPointer turns null
    // if the surface itself is deleted.
    QPointer<TSkinSurface> image = page->Image;
    ClickAt(page, 20, 15);  // page is gone after this; nothing may touch it
    EXPECT_EQ(order, (std::vector<std::string>{"handler", "handler end", "deferred"}));
    EXPECT_TRUE(image && image->Page() == nullptr);
}

TEST(DeferredRebuild, RebuildOnTheSameSurfaceKeepsTheNewPicture) {
    FakeHost host;
    SkinFolder folder;
    folder.WritePage({"Rebuild,ONCE,10,10,30,20"});
    SkinFolder other;
    other.WritePage({"X, 0,0,5,5"});
    // A green normal look tells the new page's picture from the old one's.
    WriteSolidBmp(other.Path() / "n.bmp", other.width, other.height, 0x00C000);
    QWidget owner;
    TSkinSurface surface(&owner);
    TSkin* current = nullptr;
    current = CreateSkinPage(
        folder.Path(), "page.ini", &owner, &surface,
        [&](TSkin* p, TSkinButton*) {
            // The old page leaves the surface before the new one takes it, and current, captured
            // by reference, follows the change.
            DestroySkinPage(p);
            current = CreateSkinPage(other.Path(), "page.ini", &owner, &surface, {}, 0, 0, 0, 0);
        },
        0, 0, 0, 0);
    ASSERT_TRUE(current);
    ClickAt(current, 20, 15);
    ASSERT_TRUE(current);
    EXPECT_EQ(surface.Page(), current);
    // The old page's once-control redraw after its handler must not reach the surface.
    EXPECT_EQ(surface.Picture().pixel(20, 15) & 0xFFFFFF, 0x00C000u);
    DestroySkinPage(current);
    EXPECT_EQ(surface.Page(), nullptr);
}

TEST(DeferredRebuild, DeferOutsideAnEventRunsAtOnce) {
    SkinFolder folder;
    folder.WritePage({});
    PagePtr page(folder.Load());
    bool ran = false;
    DeferOnPage(page.get(), [&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(DeferredRebuild, ClickFromCodeDefersToo) {
    SkinFolder folder;
    folder.WritePage({"A, 1,1,5,5"});
    int calls = 0;
    TSkin* page = folder.Load([&](TSkin* p, TSkinButton*) {
        ++calls;
        DestroySkinPage(p);
    });
    // No mouse event is involved here, yet the page must survive until the handler has returned.
    Click(page, "A");
    EXPECT_EQ(calls, 1);
}

}  // namespace
