// Pixel rules the program relies on: LED overlays find their key pixels, thumbs keep a
// see-through key around the knob, and the pictures the program paints into controls are
// as large as those controls.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/ini_file.h"
#include "platform/system/atomic_file.h"
#include "skin/bitmap_loader.h"
#include "skin/control_line.h"

namespace fs = std::filesystem;

namespace {

// The folder comes from a compile-time macro, and the tests below join their page and bitmap names
// to it.
const fs::path kSkinDir = fs::path(HARROW_BUILD_DATA_DIR) / "skins";

// A skin bitmap as the program decodes it, whatever form the generator chose.
struct Bitmap {
    int width = 0, height = 0;
    Bitmap24 pixels;
    // 0x00RRGGBB
    uint32_t Pixel(int x, int y) const {
        // A row holds three bytes per pixel in the order blue, green, red: FF 80 00 gives
        // 0x000080FF. Nothing is range-checked, so x and y must lie inside the bitmap.
        const uint8_t* p = pixels.Row(y) + 3 * x;
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
};

// An unreadable file and one that does not decode both give nullopt, so a single ASSERT in the
// caller covers the two.
std::optional<Bitmap> LoadBitmap(const fs::path& path) {
    auto bytes = plat::ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    auto decoded = DecodeBmp(*bytes);
    if (!decoded)
        return std::nullopt;
    Bitmap b;
    // The size is copied before the bitmap is moved out, since a moved-from bitmap need not still
    // report it.
    b.width = decoded->bitmap.Width();
    b.height = decoded->bitmap.Height();
    b.pixels = std::move(decoded->bitmap);
    return b;
}

struct Rect {
    int x, y, w, h;
};

// The first matching entry wins. Entries that create no control are passed over even when their
// name matches, and the first four values of the line are taken as left, top, width and height.
std::optional<Rect> ControlRect(const core::IniFile& ini, const std::string& name) {
    for (const auto& [key, value] : ini.SectionEntries("BUTTONPOS")) {
        const ControlLine line = ParseControlLine(value);
        if (line.CreatesControl() && line.name == name)
            return Rect{line.values[0], line.values[1], line.values[2], line.values[3]};
    }
    return std::nullopt;
}

core::IniFile Page(const std::string& ini) {
    auto text = plat::ReadTextFile(kSkinDir / ini);
    // ASSERT cannot be used in a function that returns a value. After a failure the page is parsed
    // from empty text, so the lookups in the calling test find nothing and fail there as well.
    EXPECT_TRUE(text) << ini;
    return core::IniFile::Parse(text.value_or(""));
}

TEST(SkinPixels, EveryLedOverlayHasKeyPixels) {
    for (const char* ini : {"K8/skin_dpi.ini", "K8/skin_backlight.ini"}) {
        SCOPED_TRACE(ini);
        const core::IniFile page = Page(ini);
        const std::string maskName = page.ReadString("SCREEN", "ColorMask");
        // An empty name would make the path below the folder itself.
        ASSERT_FALSE(maskName.empty());
        auto mask = LoadBitmap(kSkinDir / "K8" / maskName);
        auto normal = LoadBitmap(kSkinDir / "K8" / page.ReadString("SCREEN", "Normal"));
        ASSERT_TRUE(mask && normal);
        for (int i = 1; i <= 10; ++i) {
            auto r = ControlRect(page, "Led Sim" + std::to_string(i));
            ASSERT_TRUE(r) << i;
            // Both counts restart for each LED. Half the area is rounded down: a 9 by 9 LED has 81
            // pixels, so more than 40 of them must be keyed.
            int keyed = 0, darkKeyed = 0;
            for (int y = r->y; y < r->y + r->h; ++y) {
                for (int x = r->x; x < r->x + r->w; ++x) {
                    if (mask->Pixel(x, y) != 0)
                        continue;
                    ++keyed;
                    const uint32_t p = normal->Pixel(x, y);
                    // Dark means at most 50 in each channel separately: 0x323232 counts, 0x330000
                    // does not, however dark its other channels are.
                    if ((p >> 16) <= 0x32 && ((p >> 8) & 255) <= 0x32 && (p & 255) <= 0x32)
                        ++darkKeyed;
                }
            }
            // The LED takes the colour under the colour mask; it is dark as well, so that a
            // page without its mask colours the same pixels.
            EXPECT_GT(keyed, r->w * r->h / 2) << "Led Sim" << i;
            // darkKeyed grows only where keyed has grown, so equality means that no keyed pixel is
            // brighter than the limit.
            EXPECT_EQ(darkKeyed, keyed) << "Led Sim" << i;
        }
        // Outside the LEDs nothing matches the key colour 0.
        int stray = 0;
        // Each comparison adds 0 or 1, so stray ends as the number of zero pixels in the whole
        // mask, those inside the LEDs included.
        for (int y = 0; y < mask->height; ++y)
            for (int x = 0; x < mask->width; ++x)
                stray += mask->Pixel(x, y) == 0;
        int ledPixels = 0;
        for (int i = 1; i <= 10; ++i) {
            // Dereferenced without a check, because the loop above has already asserted that each
            // of these ten names exists on the page.
            auto r = ControlRect(page, "Led Sim" + std::to_string(i));
            ledPixels += r->w * r->h;
        }
        // Compares totals, not positions: the ten rectangles together set the upper limit for zero
        // pixels.
        EXPECT_LE(stray, ledPixels);
    }
}

TEST(SkinPixels, ThumbsKeepTheirKeyAroundTheKnob) {
    for (const char* dir : {"up", "down", "left", "right"}) {
        for (const char* suffix : {"", "_dis"}) {
            const std::string name = std::string("scroll_arrow_") + dir + suffix + ".bmp";
            SCOPED_TRACE(name);
            auto b = LoadBitmap(kSkinDir / name);
            ASSERT_TRUE(b);
            const std::string d = dir;
            // The key is read at the middle of one edge: left for "up", right for "down", top for
            // "left" and bottom for "right". An "up" thumb of 11 by 21 is sampled at (0, 10), and
            // its knob at (5, 10).
            const int kx = d == "up" ? 0 : d == "down" ? b->width - 1 : b->width / 2;
            const int ky = d == "left" ? 0 : d == "right" ? b->height - 1 : b->height / 2;
            const uint32_t key = b->Pixel(kx, ky);
            EXPECT_NE(b->Pixel(b->width / 2, b->height / 2), key) << "the knob would not be drawn";
            // Horizontal bars use the up and down thumbs: the track bars are as high as them.
            if (d == "up" || d == "down") {
                EXPECT_LE(b->height, 22);
            }
        }
    }
}

TEST(SkinPixels, PicturesCoverTheControlsTheyArePaintedInto) {
    // The page and picture paths are both relative to the skin folder. A control appears once for
    // each picture it can show, so that every state is measured.
    struct Case {
        const char* ini;
        const char* control;
        const char* picture;
    } cases[] = {
        {"skin_main.ini", "Update Tool", "Main_UpdateToolButton_normal.bmp"},
        {"skin_main.ini", "Update Tool", "Main_UpdateToolButton_over.bmp"},
        {"skin_main.ini", "Update Tool", "Main_UpdateToolButton_down.bmp"},
        {"skin_main.ini", "Update Tool", "Main_UpdateToolButton-1_normal.bmp"},
        {"skin_main.ini", "Update Tool", "Main_UpdateToolButton-1_over.bmp"},
        {"skin_main.ini", "Update Tool", "Main_UpdateToolButton-1_down.bmp"},
        {"skin_main.ini", "Device Image", "K8/Device_Image.bmp"},
        {"skin_macro_manager.ini", "Edit_Times", "Macro_RepeatEdit.bmp"},
        {"skin_macro_manager.ini", "Edit_Fixed_Delay", "Macro_DelayEdit.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        auto r = ControlRect(Page(c.ini), c.control);
        ASSERT_TRUE(r);
        auto b = LoadBitmap(kSkinDir / c.picture);
        ASSERT_TRUE(b);
        // A larger picture passes; one that is a single pixel short in either direction fails.
        EXPECT_GE(b->width, r->w);
        EXPECT_GE(b->height, r->h);
    }
}

TEST(SkinPixels, ShapedWindowsCutOnlyTheirCorners) {
    const core::IniFile page = Page("skin_main.ini");
    auto mask = LoadBitmap(kSkinDir / page.ReadString("SCREEN", "Mask"));
    ASSERT_TRUE(mask);
    // Five sample points stand for the shape: two opposite corners must be white, while the
    // middles of the top and right edges and the centre must be 0. The last valid coordinate is
    // the size minus one.
    EXPECT_EQ(mask->Pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(mask->Pixel(mask->width - 1, mask->height - 1), 0xFFFFFFu);
    EXPECT_EQ(mask->Pixel(mask->width / 2, 0), 0u);
    EXPECT_EQ(mask->Pixel(mask->width - 1, mask->height / 2), 0u);
    EXPECT_EQ(mask->Pixel(mask->width / 2, mask->height / 2), 0u);
}

}  // namespace
