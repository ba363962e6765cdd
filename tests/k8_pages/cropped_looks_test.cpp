// The state pictures of a page hold only the controls' rectangles; every control drawn
// hovered, pressed and disabled must come out as from the whole 24-bit pictures.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "core/ini_file.h"
#include "device/k8_page_table.h"
#include "k8_pages_fixture.h"
#include "platform/system/atomic_file.h"
#include "platform/system/paths.h"
#include "skin/bitmap_loader.h"

using k8pages::PagesRig;

namespace {

// The page's pictures decoded whole at 24 bits; they know no file, so they are never cut.
struct WholeLooks {
    // The order is that of the keys in the constructor and of the slots in SwapWith; all three
    // have to change together. Index 1 is Over and index 4 is Hide.
    std::array<std::unique_ptr<PageLook>, 6> looks;

    // Picture names are relative to the ini file's folder. A constructor cannot use the ASSERT
    // macros, which return from the function, so failures are noted with EXPECT and leave the
    // picture null.
    explicit WholeLooks(const char* iniFile) {
        const auto path = plat::JoinRelative(k8pages::SkinFolder(), iniFile);
        const auto text = plat::ReadTextFile(path);
        EXPECT_TRUE(text) << iniFile;
        const core::IniFile ini = core::IniFile::Parse(text.value_or(""));
        const char* keys[] = {"Normal", "Over", "Down", "Disable", "Hide", "ColorMask"};
        for (std::size_t i = 0; i < looks.size(); ++i) {
            const std::string name = ini.ReadString("SCREEN", keys[i]);
            // A page need not name all six pictures; a missing name leaves a null entry.
            if (name.empty())
                continue;
            auto bitmap = LoadSkinBitmap(plat::JoinRelative(path.parent_path(), name));
            EXPECT_TRUE(bitmap) << name;
            if (bitmap)
                looks[i] = std::make_unique<PageLook>(std::move(*bitmap));
        }
    }
    // Exchanges these pictures with the page's.
    void SwapWith(TSkin* page) {
        // Swapping twice puts everything back, so one call before and one after a repaint leaves
        // the page as it was.
        std::unique_ptr<PageLook>* slots[] = {&page->Normal,  &page->Over, &page->Down,
                                              &page->Disable, &page->Hide, &page->ColorMask};
        for (std::size_t i = 0; i < looks.size(); ++i)
            std::swap(*slots[i], looks[i]);
    }
};

// Fewer bytes than the whole picture at one byte a pixel.
bool HeldInPart(const PageLook* look) {
    // A whole 24-bit picture takes three bytes a pixel: 100 by 50 is 15000 bytes, and the limit
    // here is 5000.
    return look != nullptr &&
           look->HeldBytes() < static_cast<std::size_t>(look->Width()) * look->Height();
}

// A control may consist of several parts with their own areas, so the state is set on each of them
// too.
void SetHover(TSkinButton* c, bool hovered, bool pressed) {
    c->HitArea.Hovered = hovered;
    c->HitArea.Pressed = pressed;
    for (TSkinArea* part : c->PartAreas()) {
        part->Hovered = hovered;
        part->Pressed = pressed;
    }
}

TEST(CroppedLooks, EveryControlStateDrawsAsFromTheWholePictures) {
    PagesRig rig;
    using Step = std::function<void(TSkin*, TSkinButton*)>;
    // The steps run in this order on the same control and build on each other. "disabled" clears
    // the hover left by "pressed", and "restored" leaves the control enabled and not hovered
    // before the next one is drawn.
    const std::pair<const char*, Step> steps[] = {
        {"hovered", [](TSkin*, TSkinButton* c) { SetHover(c, true, false); }},
        {"pressed", [](TSkin*, TSkinButton* c) { SetHover(c, true, true); }},
        {"disabled",
         [](TSkin*, TSkinButton* c) {
             SetHover(c, false, false);
             c->Enabled = false;
         }},
        {"restored", [](TSkin*, TSkinButton* c) { c->Enabled = true; }},
    };
    for (int k = 0; k < 4; ++k) {
        const char* ini = kK8PageTable[static_cast<std::size_t>(k)].iniFile;
        SCOPED_TRACE(ini);
        TSkin* page = rig.Page(k);
        ASSERT_NE(page, nullptr);
        WholeLooks whole(ini);
        ASSERT_TRUE(whole.looks[1] && whole.looks[4]);
        // Otherwise the comparison below would prove nothing.
        for (const PageLook* look :
             {page->Over.get(), page->Down.get(), page->Disable.get(), page->Hide.get()}) {
            ASSERT_TRUE(HeldInPart(look));
        }
        for (const auto& control : page->Controls) {
            TSkinButton* c = control.get();
            for (const auto& [what, step] : steps) {
                step(page, c);
                Repaint(page, c->Name, false);
                // A copy is needed, because the next Repaint draws into the same work picture.
                const Bitmap24 cropped = page->Work();
                whole.SwapWith(page);
                Repaint(page, c->Name, false);
                // The page gets its own pictures back before the comparison, so a failed ASSERT
                // does not leave it holding the whole ones.
                whole.SwapWith(page);
                ASSERT_TRUE(cropped == page->Work()) << c->Name.toStdString() << " " << what;
            }
        }
    }
}

}  // namespace
