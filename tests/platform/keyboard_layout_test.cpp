// The session's keyboard layout from what each desktop keeps of it.
#include "platform/system/keyboard_layout.h"

#include <gtest/gtest.h>

namespace {

using plat::XkbLayoutNames;

XkbLayoutNames Names(const char* layout, const char* variant = "", const char* options = "",
                     const char* model = "pc105") {
    XkbLayoutNames n;
    n.layout = QString::fromUtf8(layout);
    n.variant = QString::fromUtf8(variant);
    n.options = QString::fromUtf8(options);
    n.model = QString::fromUtf8(model);
    return n;
}

struct GnomeCase {
    const char* name;
    const char* mru;
    const char* sources;
    const char* options;
    std::optional<XkbLayoutNames> want;
};

class GnomeLayout : public testing::TestWithParam<GnomeCase> {};

TEST_P(GnomeLayout, TheCurrentXkbSourceCounts) {
    const GnomeCase& c = GetParam();
    EXPECT_EQ(plat::LayoutOfGnome(c.mru, c.sources, c.options), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GnomeLayout,
    testing::Values(
        GnomeCase{"FirstSource", "@a(ss) []", "[('xkb', 'de'), ('xkb', 'us')]\n", "@as []\n",
                  Names("de")},
        GnomeCase{"RecentlyUsedFirst", "[('xkb', 'us'), ('xkb', 'de')]",
                  "[('xkb', 'de'), ('xkb', 'us')]", "['lv3:ralt_switch', 'compose:rctrl']",
                  Names("us", "", "lv3:ralt_switch,compose:rctrl")},
        GnomeCase{"Variant", "", "[('xkb', 'de+nodeadkeys')]", "", Names("de", "nodeadkeys")},
        GnomeCase{"InputMethodSkipped", "[('ibus', 'mozc-jp'), ('xkb', 'jp')]", "", "",
                  Names("jp")},
        GnomeCase{"NoXkbSource", "@a(ss) []", "[('ibus', 'anthy')]", "", std::nullopt},
        GnomeCase{"NoGsettings", "", "", "", std::nullopt}),
    [](const testing::TestParamInfo<GnomeCase>& test) { return std::string(test.param.name); });

TEST(KdeLayout, TheFirstOfTheListWithItsVariant) {
    EXPECT_EQ(plat::LayoutOfKxkbrc("[Layout]\nDisplayNames=,\nLayoutList=de,us\nModel=pc104\n"
                                   "Options=grp:alt_shift_toggle\nUse=true\n"
                                   "VariantList=nodeadkeys,\n"),
              Names("de", "nodeadkeys", "grp:alt_shift_toggle", "pc104"));
    EXPECT_EQ(plat::LayoutOfKxkbrc("[Layout]\nUse=false\n"), std::nullopt);
    EXPECT_EQ(plat::LayoutOfKxkbrc(""), std::nullopt);
}

TEST(DefaultKeyboard, TheSystemsXkbSettings) {
    EXPECT_EQ(plat::LayoutOfDefaultKeyboard("# KEYBOARD CONFIGURATION FILE\n\n"
                                            "XKBMODEL=\"pc105\"\nXKBLAYOUT=\"fr,us\"\n"
                                            "XKBVARIANT=\"oss,\"\nXKBOPTIONS=\"compose:ralt\"\n\n"
                                            "BACKSPACE=\"guess\"\n"),
              Names("fr", "oss", "compose:ralt"));
    EXPECT_EQ(plat::LayoutOfDefaultKeyboard("XKBLAYOUT=ch\nXKBVARIANT='fr'\n"), Names("ch", "fr"));
    EXPECT_EQ(plat::LayoutOfDefaultKeyboard("XKBMODEL=\"pc105\"\n"), std::nullopt);
}

TEST(SessionLayout, XkbDefaultsOfTheEnvironmentWithoutADesktop) {
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("XDG_CURRENT_DESKTOP");
    qputenv("XKB_DEFAULT_LAYOUT", "de,us");
    qputenv("XKB_DEFAULT_VARIANT", "neo");
    EXPECT_EQ(plat::SessionKeyboardLayout(), Names("de", "neo"));
    qunsetenv("XKB_DEFAULT_LAYOUT");
    qunsetenv("XKB_DEFAULT_VARIANT");
    if (!desktop.isNull())
        qputenv("XDG_CURRENT_DESKTOP", desktop);
}

}  // namespace
