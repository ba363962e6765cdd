/*
 * Checks the scan code table and the lookups built on it, in both directions: keyboard hook events
 * to key codes and names, and stored codes back to names and scan codes. Names come from the
 * system layout where it has one and from the table otherwise, so FakeLayout supplies chosen
 * layout names. Codes with the top bit set are consumer keys, which bypass the layout's names.
 */
#include "core/key_codes.h"

#include <gtest/gtest.h>

#include <map>

namespace core {
namespace {

// A keyboard layout that names a few keys, and maps the volume keys' virtual keys.
class FakeLayout final : public SystemKeyNames {
public:
    // Keyed by scan code and extended bit, because one scan code can stand for two keys.
    std::map<std::pair<uint32_t, bool>, std::u16string> names;
    std::map<uint32_t, uint32_t> virtualKeys;
    // Logs each name query so that a test can prove the layout was not asked. It is mutable
    // because the overridden lookup is const.
    mutable std::vector<std::pair<uint32_t, bool>> asked;

    std::u16string LayoutKeyName(uint32_t scanCode, bool extended) const override {
        asked.emplace_back(scanCode, extended);
        auto it = names.find({scanCode, extended});
        // An empty string means the layout has no name, which sends the caller to the table.
        return it == names.end() ? std::u16string() : it->second;
    }
    uint32_t ScanCodeFromVirtualKey(uint32_t vk) const override {
        auto it = virtualKeys.find(vk);
        return it == virtualKeys.end() ? 0 : it->second;
    }
};

constexpr uint32_t kExt = kHookFlagExtended;
constexpr uint32_t kExtInj = kHookFlagExtended | kHookFlagInjected;

// The flags choose among the cells of one scan code: 0x47 is "NPAD 7" when plain and "Home" when
// extended. 0x30 gives a volume key only when extended and injected together. A combination
// without a cell yields code 0 and an empty name.
TEST(KeyCodesTest, HookEventsGiveTheirKeyCodes) {
    NoSystemKeyNames none;
    struct Case {
        uint32_t scan;
        uint32_t flags;
        KeyCode code;
        std::u16string name;
    } cases[] = {
        {0x36, kExt, 0xE5, u"R-SHIFT"},
        {0x36, 0, 0, u""},  // the plain cell of 0x36 is empty
        {0x2A, 0, 0xE1, u"L-SHIFT"},
        {0x45, kExt, 0x53, u"NumLock"},
        {0x45, 0, 0x48, u"Pause"},
        {0x47, 0, 0x5F, u"NPAD 7"},
        {0x53, 0, 0x63, u"NPAD ."},
        {0x47, kExt, 0x4A, u"Home"},
        {0x53, kExt, 0x4C, u"Delete"},
        {0x1C, kExt, 0x58, u"NPAD Enter"},
        {0x30, kExtInj, 0x80E9, u"Volume+"},
        {0x30, kHookFlagInjected, 0, u""},  // injected without extended has no cell
        {0x28, 0, 0x34, u"'\""},
        {0x71, 0, 0x91, u"HANJA/KANJI"},
        {0xF1, kExt, 0x91, u"HANJA/KANJI"},
        {0xF2, kExt, 0x90, u"KANA/HANGUL"},
        {0xF1, 0, 0, u""},
        {0x80, 0, 0, u""},
        {0x00, 0, 0, u""},
    };
    for (const Case& c : cases) {
        HookKey key = KeyFromHook(none, 0, c.scan, c.flags);
        EXPECT_EQ(key.code, c.code) << std::hex << c.scan << " " << c.flags;
        EXPECT_EQ(key.name, c.name) << std::hex << c.scan << " " << c.flags;
    }
}

TEST(KeyCodesTest, InjectedMultimediaKeyWithoutScanCodeUsesTheVirtualKey) {
    FakeLayout layout;
    layout.virtualKeys[0xAF] = 0x30;  // volume up
    // Scan code 0 makes the lookup go through the virtual key: 0xAF maps to 0x30, whose
    // extended-injected cell is 0x80E9.
    HookKey key = KeyFromHook(layout, 0xAF, 0, kExtInj);
    EXPECT_EQ(key.code, 0x80E9);
    EXPECT_EQ(key.name, u"Volume+");
    EXPECT_TRUE(layout.asked.empty());  // multimedia keys are never named by the layout
}

TEST(KeyCodesTest, LayoutNamesWinOverTheTable) {
    FakeLayout layout;
    layout.names[{0x1E, false}] = u"A";
    layout.names[{0x15, false}] = u"Z";  // German layout: the Y position is Z
    layout.names[{0x2A, false}] = u"Umschalt";
    layout.names[{0x36, false}] = u"Umschalt rechts";  // only known without extended bit
    EXPECT_EQ(KeyFromHook(layout, 0, 0x15, 0).name, u"Z");
    // Only the name follows the layout. The code stays tied to the position, so the key labelled Z
    // here still reports 0x1C.
    EXPECT_EQ(KeyFromHook(layout, 0, 0x15, 0).code, 0x1C);
    // The event is extended but the layout knows only the plain entry, so the name has to be found
    // without the extended bit.
    EXPECT_EQ(KeyFromHook(layout, 0, 0x36, kExt).name, u"Umschalt rechts");
    EXPECT_EQ(KeyNameFromCode(layout, 0x04).name, u"A");
    EXPECT_EQ(KeyNameFromCode(layout, 0xE1).name, u"Umschalt");
}

TEST(KeyCodesTest, SystemKeyNameCorrections) {
    FakeLayout layout;
    // A scan code above 0xFF is turned away before the layout is asked, as the empty log confirms.
    EXPECT_EQ(SystemKeyName(layout, 0x100, false), u"");
    EXPECT_TRUE(layout.asked.empty());
    // For scan code 0x73 a backslash or a fullwidth yen sign is replaced by the fullwidth
    // backslash U+FF3C; any other name, such as "ro", passes unchanged.
    layout.names[{0x73, false}] = u"\\";
    EXPECT_EQ(SystemKeyName(layout, 0x73, false), u"\uFF3C");
    layout.names[{0x73, false}] = u"\uFFE5";
    EXPECT_EQ(SystemKeyName(layout, 0x73, false), u"\uFF3C");
    layout.names[{0x73, false}] = u"ro";
    EXPECT_EQ(SystemKeyName(layout, 0x73, false), u"ro");
}

TEST(KeyCodesTest, IndexesCarryTheThreeCorrections) {
    const auto& kb = KeyboardKeyIndex();
    // Codes 0x31 and 0x32 share one physical position, so two codes lead to the same scan code but
    // keep separate entries.
    EXPECT_EQ(kb[0x32].scanCode, kb[0x31].scanCode);
    EXPECT_EQ(kb[0x32].name, "\\|");
    EXPECT_EQ(kb[0x91].scanCode, 0xF1);
    EXPECT_EQ(kb[0x91].variant, kKeyExtended);
    EXPECT_EQ(kb[0x90].scanCode, 0xF2);
    EXPECT_EQ(kb[0x90].variant, kKeyExtended);
    EXPECT_EQ(kb[0x64].scanCode, 0x56);
    EXPECT_EQ(kb[0xE5].scanCode, 0x36);
    EXPECT_EQ(kb[0xE5].variant, kKeyExtended);
    const auto& cc = ConsumerKeyIndex();
    // The consumer index drops the top bit, so code 0x80E9 is found at 0xE9.
    EXPECT_EQ(cc[0xE9].scanCode, 0x30);
    EXPECT_EQ(cc[0xE9].variant, kKeyExtendedInjected);
    EXPECT_EQ(cc[0x192].name, "Calculator");
}

TEST(KeyCodesTest, TableCodesAreUniqueAndInRange) {
    std::map<KeyCode, int> seen;
    int cells = 0;
    for (const ScanKeyRow& row : ScanKeyTable()) {
        for (const ScanKeyCell& cell : row) {
            if (cell.code == 0) {
                EXPECT_STREQ(cell.name, "");
                continue;
            }
            ++cells;
            EXPECT_NE(std::string(cell.name), "");
            // The post-increment compares the earlier count, so a code's second appearance fails.
            // A duplicate would make the way from code to scan code ambiguous.
            EXPECT_EQ(seen[cell.code]++, 0) << std::hex << cell.code;
            if (IsConsumerKey(cell.code)) {
                // Masking removes the consumer bit. These bounds match the code lookup, which
                // gives nothing for 0x0100 or for 0x8000 | 1024.
                EXPECT_LT(cell.code & 0x7FFF, 1024);
            } else {
                EXPECT_LT(cell.code, 256);
            }
        }
    }
    EXPECT_EQ(cells, 142);  // 104 plain, 20 extended, 18 extended-injected
}

TEST(KeyCodesTest, StoredCodesGetNames) {
    FakeLayout layout;
    // B and Volume+ both sit on scan code 0x30, so this layout name would show up on the volume
    // key if consumer keys were looked up there.
    layout.names[{0x30, false}] = u"B-layout";
    struct Case {
        KeyCode code;
        std::u16string name;
        uint16_t scan;
    } cases[] = {
        {0x80E9, u"Volume+", 0x30},  // the layout is not asked for consumer keys
        {0x32, u"\\|", 0x2B},       {0x05, u"B-layout", 0x30}, {0x0100, u"", 0},
        {0x8000 | 1024, u"", 0},    {0x0000, u"", 0},          {0x03, u"", 0},
    };
    for (const Case& c : cases) {
        NamedKey key = KeyNameFromCode(layout, c.code);
        EXPECT_EQ(key.name, c.name) << std::hex << c.code;
        EXPECT_EQ(key.scanCode, c.scan) << std::hex << c.code;
    }
}

TEST(KeyCodesTest, ShortcutTextJoinsModifiersAndKey) {
    EXPECT_EQ(ShortcutText(kModCtrl | kModAlt, u"Delete"), u"Ctrl+Alt+Delete");
    EXPECT_EQ(ShortcutText(0, u"F5"), u"F5");
    EXPECT_EQ(ShortcutText(kModShift, u""), u"Shift");
    // The order of the flags does not matter; the text always runs Ctrl, Shift, Alt, Win. An empty
    // key name leaves no trailing plus sign.
    EXPECT_EQ(ShortcutText(kModWin | kModCtrl | kModShift | kModAlt, u"A"),
              u"Ctrl+Shift+Alt+Win+A");
    EXPECT_EQ(ShortcutText(0, u""), u"");
    EXPECT_EQ(MouseButtonName(kMouseBackward), u"Backward");
    EXPECT_EQ(MouseButtonName(0x03), u"");
}

}  // namespace
}  // namespace core
