// The generated skins: every page the program loads exists, carries the control names its
// window looks up, and has control lines and bitmaps the skin loader accepts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "core/ini_file.h"
#include "platform/system/atomic_file.h"
#include "skin/bitmap_loader.h"
#include "tools/skingen/required_names.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDataDir = HARROW_BUILD_DATA_DIR;
const fs::path kSkinDir = kDataDir / "skins";

struct ControlLine {
    std::string name, flags;
    int x = 0, y = 0, w = 0, h = 0;
    int e1 = -32768, e2 = -32768, e3 = -1, e4 = -1;
};

// A control line as the skin loader reads it; nullopt when it creates no control.
std::optional<ControlLine> ParseControlLine(const std::string& value) {
    char name[260] = {}, flags[260] = {};
    ControlLine c;
    int n = std::sscanf(value.c_str(), "%259[^,],%259[^0-9]%d,%d,%d,%d,%d,%d,%d,%d", name, flags,
                        &c.x, &c.y, &c.w, &c.h, &c.e1, &c.e2, &c.e3, &c.e4);
    if (n < 2)
        return std::nullopt;
    c.name = name;
    c.flags = flags;
    if (c.name.empty() || c.w <= 0 || c.h <= 0)
        return std::nullopt;
    return c;
}

struct BitmapInfo {
    int width = 0, height = 0, bits = 0;
};

// Read through the program's own decoder, so a file it cannot use fails here too.
std::optional<BitmapInfo> ReadBitmapInfo(const fs::path& path) {
    auto bytes = plat::ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    const auto decoded = DecodeBmp(*bytes);
    if (!decoded)
        return std::nullopt;
    return BitmapInfo{decoded->bitmap.Width(), decoded->bitmap.Height(), decoded->bitCount};
}

skingen::RequiredNames LoadRequired() {
    auto text = plat::ReadTextFile(HARROW_SKIN_NAMES);
    EXPECT_TRUE(text) << HARROW_SKIN_NAMES;
    std::string error;
    auto names = skingen::ParseRequiredNames(text.value_or(""), &error);
    EXPECT_TRUE(names) << error;
    return names.value_or(skingen::RequiredNames{});
}

TEST(SkinControlLine, ParsesAsTheLoaderDoes) {
    struct Case {
        const char* line;
        bool creates;
        bool once;
        int e3;
    } cases[] = {
        {"Close, 300,8,20,20", true, false, -1},
        {"Close,ONCE,300,8,20,20", true, true, -1},
        {"Close,300,8,20,20", false, false, -1},  // x right after the comma: no flags, no control
        {"Close, 300,8,0,20", false, false, -1},
        {"Btn, 10,10,200,30,40,12,100,16", true, false, 100},
        {", 10,10,20,20", false, false, -1},
    };
    for (const Case& c : cases) {
        auto parsed = ParseControlLine(c.line);
        EXPECT_EQ(parsed.has_value(), c.creates) << c.line;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->flags.find("ONCE,") != std::string::npos, c.once) << c.line;
        EXPECT_EQ(parsed->e3, c.e3) << c.line;
    }
}

TEST(SkinRequiredNames, ListCoversEveryPageTheProgramLoads) {
    const skingen::RequiredNames required = LoadRequired();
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
        const fs::path dir = path.parent_path();

        const std::string normalName = file.ReadString("SCREEN", "Normal");
        ASSERT_FALSE(normalName.empty());
        auto normal = ReadBitmapInfo(dir / normalName);
        ASSERT_TRUE(normal) << "unreadable " << normalName;
        EXPECT_TRUE(normal->bits == 8 || normal->bits == 24) << normalName;
        for (const char* key : {"Over", "Down", "Disable", "Hide", "Mask", "ColorMask"}) {
            const std::string name = file.ReadString("SCREEN", key);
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
            auto c = ParseControlLine(value);
            ASSERT_TRUE(c) << key << "=" << value << " creates no control";
            EXPECT_TRUE(found.insert(c->name).second) << "\"" << c->name << "\" appears twice";
            EXPECT_GE(c->x, 0) << value;
            EXPECT_GE(c->y, 0) << value;
            // The loader cuts a rectangle that reaches the page edge; keep clear of it.
            EXPECT_LT(c->x + c->w, normal->width) << value;
            EXPECT_LT(c->y + c->h, normal->height) << value;
            if (c->e1 != -32768 && (c->e3 >= 0 || c->e4 >= 0)) {
                EXPECT_TRUE(c->e1 >= c->x && c->e1 + c->e3 <= c->x + c->w && c->e2 >= c->y &&
                            c->e2 + c->e4 <= c->y + c->h)
                    << "text area leaves its control: " << value;
            }
        }
        for (const std::string& name : names) {
            EXPECT_TRUE(found.count(name)) << "required control \"" << name << "\" is missing";
        }
    }
}

TEST(SkinFiles, SharedBitmapsAndIconsExist) {
    const skingen::RequiredNames required = LoadRequired();
    ASSERT_FALSE(required.skinFiles.empty());
    for (const std::string& name : required.skinFiles) {
        auto info = ReadBitmapInfo(kSkinDir / name);
        ASSERT_TRUE(info) << "missing or unreadable " << name;
        EXPECT_TRUE(info->bits == 8 || info->bits == 24) << name;
    }
    // The list-box scroll bars need the full 8 x 3 grid of 18-pixel cells.
    auto grid = ReadBitmapInfo(kSkinDir / "ScrollBar.bmp");
    ASSERT_TRUE(grid);
    EXPECT_GE(grid->width, 144);
    EXPECT_GE(grid->height, 54);
    for (const std::string& name : required.dataFiles) {
        auto bytes = plat::ReadWholeFile(kDataDir / name);
        ASSERT_TRUE(bytes) << "missing " << name;
        ASSERT_GE(bytes->size(), 22u) << name;
        // ICONDIR: reserved 0, type 1, at least one image.
        EXPECT_EQ((*bytes)[2], 1) << name;
        EXPECT_GE((*bytes)[4] | ((*bytes)[5] << 8), 1) << name;
    }
}

}  // namespace
