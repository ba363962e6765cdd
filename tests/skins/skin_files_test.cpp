// The generated skins: every page the program loads exists, carries the control names its
// window looks up, and has control lines and bitmaps the skin loader accepts.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "core/ini_file.h"
#include "platform/system/atomic_file.h"
#include "skin/bitmap_loader.h"
#include "skin/control_line.h"
#include "tools/skingen/pages/pages.h"
#include "tools/skingen/required_names.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDataDir = HARROW_BUILD_DATA_DIR;
// Built from kDataDir, which must stay defined above it: constants in one file are initialised in
// order.
const fs::path kSkinDir = kDataDir / "skins";

struct BitmapInfo {
    int width = 0, height = 0, bits = 0;
};

// Read through the program's own decoder, so a file it cannot use fails here too.
std::optional<BitmapInfo> ReadBitmapInfo(const fs::path& path) {
    // A missing file and one that cannot be decoded both give nullopt, so callers report them
    // together.
    auto bytes = plat::ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    const auto decoded = DecodeBmp(*bytes);
    if (!decoded)
        return std::nullopt;
    return BitmapInfo{decoded->bitmap.Width(), decoded->bitmap.Height(), decoded->bitCount};
}

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failure the list
// is empty, and tests that loop over it check for that first, or they would pass without testing
// anything.
skingen::RequiredNames LoadRequired() {
    auto text = plat::ReadTextFile(HARROW_SKIN_NAMES);
    EXPECT_TRUE(text) << HARROW_SKIN_NAMES;
    std::string error;
    auto names = skingen::ParseRequiredNames(text.value_or(""), &error);
    EXPECT_TRUE(names) << error;
    return names.value_or(skingen::RequiredNames{});
}

TEST(SkinRequiredNames, ListCoversEveryPageTheProgramLoads) {
    const skingen::RequiredNames required = LoadRequired();
    // The pages are written out because the other tests loop over the list itself: a page dropped
    // from it would go unchecked there without a failure.
    for (const char* page : {"skin_main.ini",          "K8/skin_performance.ini",
                             "K8/skin_dpi.ini",        "K8/skin_backlight.ini",
                             "K8/skin_assignment.ini", "skin_message.ini",
                             "skin_message_hint.ini",  "skin_lanuch_program.ini",
                             "skin_send_string.ini",   "skin_shortcut.ini",
                             "skin_fire_button.ini",   "skin_fire_keyboard.ini",
                             "skin_macro_manager.ini", "skin_select_macro.ini",
                             "skin_macro_insert.ini",  "skin_macro_insert_delay.ini",
                             "skin_color_choice.ini",  "skin_profile_manager.ini",
                             "skin_synchronize.ini",   "skin_update_hint.ini",
                             "skin_update_exe.ini"}) {
        EXPECT_TRUE(required.pages.count(page)) << page;
    }
}

TEST(SkinPages, EveryPageLoadsWithItsRequiredControls) {
    const skingen::RequiredNames required = LoadRequired();
    ASSERT_FALSE(required.pages.empty());
    for (const auto& [ini, names] : required.pages) {
        SCOPED_TRACE(ini);
        const fs::path path = kSkinDir / ini;
        auto text = plat::ReadTextFile(path);
        ASSERT_TRUE(text) << "missing " << path;
        const core::IniFile file = core::IniFile::Parse(*text);
        // Bitmap names are relative to the page's own folder, so K8/skin_dpi.ini finds its bitmaps
        // in K8.
        const fs::path dir = path.parent_path();

        // The Normal bitmap gives the page size that the other bitmaps and the control rectangles
        // are measured against, so it is read first.
        const std::string normalName = file.ReadString("SCREEN", "Normal");
        ASSERT_FALSE(normalName.empty());
        auto normal = ReadBitmapInfo(dir / normalName);
        ASSERT_TRUE(normal) << "unreadable " << normalName;
        EXPECT_TRUE(normal->bits == 8 || normal->bits == 24) << normalName;
        for (const char* key : {"Over", "Down", "Disable", "Hide", "Mask", "ColorMask"}) {
            const std::string name = file.ReadString("SCREEN", key);
            // Mask and ColorMask may be left out; the four other looks may not.
            if (name.empty()) {
                EXPECT_TRUE(std::strcmp(key, "Mask") == 0 || std::strcmp(key, "ColorMask") == 0)
                    << key << " missing";
                continue;
            }
            auto info = ReadBitmapInfo(dir / name);
            ASSERT_TRUE(info) << key << ": unreadable " << name;
            EXPECT_TRUE(info->bits == 8 || info->bits == 24) << name;
            EXPECT_EQ(info->width, normal->width) << name;
            EXPECT_EQ(info->height, normal->height) << name;
        }

        std::set<std::string> found;
        for (const auto& [key, value] : file.SectionEntries("BUTTONPOS")) {
            const ControlLine c = ParseControlLine(value);
            ASSERT_TRUE(c.CreatesControl()) << key << "=" << value << " creates no control";
            // insert reports false for a name already there, which would leave two controls for
            // one lookup.
            EXPECT_TRUE(found.insert(c.name).second) << "\"" << c.name << "\" appears twice";
            // The first four values are the control's rectangle, the last four its text area as
            // position and size.
            const auto [x, y, w, h, e1, e2, e3, e4] = c.values;
            EXPECT_GE(x, 0) << value;
            EXPECT_GE(y, 0) << value;
            // The loader cuts a rectangle that reaches the page edge; keep clear of it.
            EXPECT_LT(x + w, normal->width) << value;
            // Strictly less: on a page 200 high, y 150 with height 49 passes, and with height 50
            // it fails.
            EXPECT_LT(y + h, normal->height) << value;
            // -32768 marks a line without a text area. Otherwise the area must lie inside the
            // control, edges included: with x 10 and w 100, e1 20 and e3 90 just fit, 110 <= 110.
            if (e1 != -32768 && (e3 >= 0 || e4 >= 0)) {
                EXPECT_TRUE(e1 >= x && e1 + e3 <= x + w && e2 >= y && e2 + e4 <= y + h)
                    << "text area leaves its control: " << value;
            }
        }
        for (const std::string& name : names) {
            EXPECT_TRUE(found.count(name)) << "required control \"" << name << "\" is missing";
        }
    }
}

// The loader's scanner reads every control line of the shipped pages as the generator
// meant it: name, ONCE, rectangle and text area, and nothing of the line left unread.
TEST(SkinPages, ControlLinesReadBackAsGenerated) {
    const std::vector<skingen::Page> pages = skingen::AllPages();
    ASSERT_FALSE(pages.empty());
    for (const skingen::Page& page : pages) {
        SCOPED_TRACE(page.ini);
        auto text = plat::ReadTextFile(kSkinDir / page.ini);
        ASSERT_TRUE(text) << "missing " << page.ini;
        const auto lines = core::IniFile::Parse(*text).SectionEntries("BUTTONPOS");
        // Lines and controls are paired by index below, so a different count has to stop the test,
        // and the file must keep the generator's order.
        ASSERT_EQ(lines.size(), page.controls.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const skingen::Control& want = page.controls[i];
            const ControlLine got = ParseControlLine(lines[i].second);
            SCOPED_TRACE(lines[i].second);
            EXPECT_EQ(got.name, want.name);
            EXPECT_EQ(got.IsOnce(), want.once);
            const QRect& r = want.rect;
            const QRect a = want.textArea.value_or(QRect());
            // A control without a text area is expected to read back with the fill values -32768
            // and -1, not with those of an empty QRect.
            const std::array<int, 8> values =
                want.textArea ? std::array<int, 8>{r.x(), r.y(), r.width(), r.height(),
                                                   a.x(), a.y(), a.width(), a.height()}
                              : std::array<int, 8>{r.x(),  r.y(),  r.width(), r.height(),
                                                   -32768, -32768, -1,        -1};
            EXPECT_EQ(got.values, values);
            // Name, ONCE field and four rectangle numbers make 6; the four of a text area make 10.
            // A lower count means the scan stopped early.
            EXPECT_EQ(got.fieldsScanned, want.textArea ? 10 : 6);
        }
    }
}

TEST(SkinFiles, SharedBitmapsAndIconsExist) {
    const skingen::RequiredNames required = LoadRequired();
    // An empty list would let the loop below pass without opening a file.
    ASSERT_FALSE(required.skinFiles.empty());
    for (const std::string& name : required.skinFiles) {
        auto info = ReadBitmapInfo(kSkinDir / name);
        ASSERT_TRUE(info) << "missing or unreadable " << name;
        EXPECT_TRUE(info->bits == 8 || info->bits == 24) << name;
    }
    // The list-box scroll bars need the full 8 x 3 grid of 18-pixel cells.
    auto grid = ReadBitmapInfo(kSkinDir / "ScrollBar.bmp");
    ASSERT_TRUE(grid);
    // 8 cells of 18 pixels make 144 across and 3 make 54 down; a larger bitmap is accepted.
    EXPECT_GE(grid->width, 144);
    EXPECT_GE(grid->height, 54);
    for (const std::string& name : required.dataFiles) {
        auto bytes = plat::ReadWholeFile(kDataDir / name);
        ASSERT_TRUE(bytes) << "missing " << name;
        // 22 bytes are the 6-byte icon header plus one 16-byte directory entry, and they keep the
        // indexes below in range.
        ASSERT_GE(bytes->size(), 22u) << name;
        // ICONDIR: reserved 0, type 1, at least one image.
        EXPECT_EQ((*bytes)[2], 1) << name;
        // The image count is little-endian: bytes 3 and 0 give 3.
        EXPECT_GE((*bytes)[4] | ((*bytes)[5] << 8), 1) << name;
    }
}

}  // namespace
