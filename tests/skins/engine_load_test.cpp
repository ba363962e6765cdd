// Every generated page loads in the skin engine and its window finds the controls it
// looks up by name.
#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>

#include "platform/system/atomic_file.h"
#include "skin/skin.h"
#include "tests/support/test_app.h"
#include "tools/skingen/required_names.h"

namespace {

TEST(SkinEngine, LoadsEveryGeneratedPage) {
    // Qt needs its application object before a QWidget is created, so this stays ahead of owner.
    TestApp();
    auto text = plat::ReadTextFile(HARROW_SKIN_NAMES);
    ASSERT_TRUE(text);
    std::string error;
    auto required = skingen::ParseRequiredNames(*text, &error);
    ASSERT_TRUE(required) << error;
    const std::filesystem::path skins = std::filesystem::path(HARROW_BUILD_DATA_DIR) / "skins";
    QWidget owner;
    for (const auto& [ini, names] : required->pages) {
        SCOPED_TRACE(ini);
        TSkin* page =
            CreateSkinPageOwnImage(skins, QString::fromStdString(ini), &owner, {}, 0, 0, 0, 0);
        // Stops the test here, because the checks below dereference page.
        ASSERT_NE(page, nullptr);
        for (const PageLook* bitmap :
             {page->Over.get(), page->Down.get(), page->Disable.get(), page->Hide.get()}) {
            EXPECT_NE(bitmap, nullptr);
        }
        // Bitmap and key are checked in pairs: an arrow with only one of them fails under its
        // name.
        for (int i = 0; i < kArrowBitmapCount; ++i) {
            EXPECT_TRUE(page->ArrowBitmaps[i] && page->ArrowKeys[i]) << kArrowBitmapNames[i];
        }
        for (const std::string& name : names) {
            // A missing control does not stop the loop, so one run lists all that a page lacks.
            EXPECT_NE(FindControl(page, QString::fromStdString(name)), nullptr) << name;
        }
        // Comes after the last lookup, since page must not be used once destroyed.
        DestroySkinPage(page);
    }
}

}  // namespace
