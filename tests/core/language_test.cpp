/*
 * Checks the five language tables and the rules for picking one. The first tests read the tables
 * directly and look at row counts, rows that must be empty, stray characters and text left
 * untranslated. The later ones go through a LanguageChoice in the order it needs: languages are
 * marked as offered, Choose settles on a table, and Text and Code then answer from that table. The
 * last test maps locale names and pairs of ids to a table.
 */
#include "core/language_tables.h"

#include <gtest/gtest.h>

namespace core {
namespace {

class LanguageTest : public ::testing::Test {
protected:
    LanguageChoice choice;
    // Brings choice to the state the menu leaves behind, with English and German offered and the
    // rest not. Without this step a test sees no language offered.
    void OfferMenuLanguages() {
        for (int index : MenuLanguages())
            choice.SetOffered(index, true);
    }
};

TEST_F(LanguageTest, TablesHaveTheirRowCountsAndFixedRows) {
    // Indexed by language. French has one row fewer, so its last row is 289 and asking for row 290
    // gives the placeholder [290] expected further down.
    const int counts[kLanguageCount] = {291, 291, 291, 290, 291};
    // Row 0 is the language's name in Chinese, row 1 its name in the language itself, row 2 stays
    // empty, and rows 3 and 4 are font names.
    const std::u16string fixed[kLanguageCount][5] = {
        {u"英文", u"ENGLISH", u"", u"Arial", u"Arial"},
        {u"簡體中文", u"中文(简体)", u"", u"微软雅黑体", u"Microsoft YaHei"},
        {u"繁體中文", u"中文(繁體)", u"", u"微軟正黑體", u"Microsoft JhengHei"},
        {u"法文", u"Français", u"", u"Arial", u"Arial"},
        {u"德文", u"Deutsch", u"", u"Arial", u"Arial"},
    };
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        EXPECT_EQ(LanguageRowCount(lang), counts[lang]) << lang;
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(LanguageRow(lang, row), fixed[lang][row]);
        EXPECT_EQ(LanguageRow(lang, 2), u"");
        EXPECT_EQ(LanguageRow(lang, 78), u"") << lang;
        // These five rows carry text in the German table alone; the other four tables must keep
        // them empty so that the row numbers still line up.
        for (int row = 279; row <= 283; ++row) {
            if (lang == kLanguageGerman) {
                EXPECT_NE(LanguageRow(lang, row), u"") << row;
            } else {
                EXPECT_EQ(LanguageRow(lang, row), u"") << lang << " " << row;
            }
        }
        // Every other text row is filled.
        for (int row = 5; row < counts[lang]; ++row) {
            if (row == 78 || (row >= 279 && row <= 283))
                continue;
            EXPECT_NE(LanguageRow(lang, row), u"") << lang << " " << row;
        }
    }
    EXPECT_EQ(LanguageRow(kLanguageFrench, 290), u"[290]");
    EXPECT_EQ(LanguageRow(kLanguageEnglish, 240), u"AT LEAST ONE BUTTON MUST BE \"CLICK\"");
    EXPECT_EQ(LanguageRow(kLanguageEnglish, 290), u"Fade IO");
    EXPECT_EQ(LanguageRow(kLanguageEnglish, 222), u"Device initial\u2026");
}

TEST_F(LanguageTest, RowsHaveNoStrayWhitespaceOrControlCharacters) {
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        for (int row = 0; row < LanguageRowCount(lang); ++row) {
            std::u16string text = LanguageRow(lang, row);
            // front() and back() are undefined on an empty string, and some rows are empty by
            // design.
            if (text.empty())
                continue;
            EXPECT_NE(text.front(), u' ') << lang << " " << row;
            EXPECT_NE(text.back(), u' ') << lang << " " << row;
            for (char16_t c : text)
                EXPECT_GE(c, 0x20) << lang << " " << row;
        }
    }
}

TEST_F(LanguageTest, TranslationsAreNotLeftInEnglish) {
    // Rows that stay the same in a translation: names, units and key labels.
    auto sameAllowed = [](const std::u16string& text) {
        for (const char16_t* s : {u"Windows",  u"FN",        u"DPI",       u"OK",
                                  u"Version",  u"Radar",     u"Neon",      u"Multimedia",
                                  u"Volume +", u"Volume -",  u"E-Mail",    u"N-Key Rollover",
                                  u"Orange",   u"Indigo",    u"Cyan",      u"START",
                                  u"MODE",     u"Star Trek", u"DIRECTION", u"Configuration",
                                  u"Profil",   u"UPDATE"}) {
            if (text == s)
                return true;
        }
        return false;
    };
    for (int lang : {kLanguageGerman, kLanguageFrench, kLanguageSimplifiedChinese,
                     kLanguageTraditionalChinese}) {
        int same = 0;
        // Starts after the five fixed rows, where French and German repeat the English font name
        // Arial on purpose.
        for (int row = 5; row < LanguageRowCount(lang); ++row) {
            std::u16string text = LanguageRow(lang, row);
            if (!text.empty() && text == LanguageRow(kLanguageEnglish, row) && !sameAllowed(text))
                ++same;
        }
        // Leaves room for a few words that happen to be spelled alike. The count is per language,
        // so one more such label uses up this margin unless it joins the list above.
        EXPECT_LE(same, 8) << "language " << lang;
    }
}

TEST_F(LanguageTest, MenuOffersEnglishThenGerman) {
    ASSERT_EQ(MenuLanguages().size(), 2u);
    EXPECT_EQ(MenuLanguages()[0], kLanguageEnglish);
    EXPECT_EQ(MenuLanguages()[1], kLanguageGerman);
    EXPECT_FALSE(choice.Offered(kLanguageEnglish));  // until the menu is built
}

TEST_F(LanguageTest, GetLanguageTextRules) {
    // Before the first Choose there is no table: each row reads as empty, even an invalid one,
    // while the code is already EN.
    EXPECT_EQ(choice.Current(), -1);
    EXPECT_EQ(choice.Text(5), u"");
    EXPECT_EQ(choice.Text(-1), u"");
    EXPECT_EQ(choice.Code(false), "EN");
    OfferMenuLanguages();
    choice.Choose(0, kLanguageEnglish);
    EXPECT_EQ(choice.Text(5), u"Configuration");
    // With a table chosen, a bad row number becomes visible text instead of an error. English ends
    // at row 290, so 291 is the first to give its number in brackets, and a negative row gives
    // question marks.
    EXPECT_EQ(choice.Text(-1), u"[???]");
    EXPECT_EQ(choice.Text(291), u"[291]");
    EXPECT_EQ(choice.Text(100000), u"[100000]");
}

TEST_F(LanguageTest, ChooseLanguageTableFollowsSettingAndOfferedFlags) {
    OfferMenuLanguages();
    // A setting from 0 up is a table index and beats the system language; -1 asks for the system
    // language. Either way the table must be offered, or English is used: setting 3 is French, not
    // offered here, and ends in English. Indexes outside the tables, 77 and -5, end there too.
    struct Case {
        int setting;
        int system;
        int expected;
    } cases[] = {
        {4, kLanguageEnglish, kLanguageGerman},
        {0, kLanguageFrench, kLanguageEnglish},
        {1, kLanguageSimplifiedChinese, kLanguageEnglish},  // not offered
        {-1, kLanguageFrench, kLanguageEnglish},
        {-1, kLanguageGerman, kLanguageGerman},  // offered system table
        {3, kLanguageEnglish, kLanguageEnglish},
        {77, -5, kLanguageEnglish},
    };
    for (const Case& c : cases) {
        // The same object serves all cases, so a call must not fall back on the result of the one
        // before: setting 3 follows a case that chose German and still has to give English.
        choice.Choose(c.setting, c.system);
        EXPECT_EQ(choice.Current(), c.expected) << c.setting << " " << c.system;
    }
    choice.Choose(4, kLanguageEnglish);
    EXPECT_EQ(choice.Text(1), u"Deutsch");
    EXPECT_EQ(choice.Code(false), "DE");
    EXPECT_EQ(choice.Code(true), "EN");
    // The flag makes the difference: with the same arguments, -1 and French, Choose gave English
    // in the table above.
    choice.SetOffered(kLanguageFrench, true);
    choice.Choose(-1, kLanguageFrench);
    EXPECT_EQ(choice.Code(false), "FR");
    EXPECT_EQ(choice.Text(290), u"[290]");
}

TEST_F(LanguageTest, SystemLanguageFromLocaleAndIds) {
    // For Chinese the region decides: TW, HK, SG and MO give the traditional table, CN or no
    // region the simplified one. An encoding after the dot changes nothing. A German locale gives
    // English, just as C and an empty string do.
    struct Case {
        const char* locale;
        int expected;
    } cases[] = {
        {"zh_TW.UTF-8", kLanguageTraditionalChinese},
        {"zh_HK", kLanguageTraditionalChinese},
        {"zh_SG", kLanguageTraditionalChinese},
        {"zh_MO", kLanguageTraditionalChinese},
        {"zh_CN.UTF-8", kLanguageSimplifiedChinese},
        {"zh", kLanguageSimplifiedChinese},
        {"fr_CA.UTF-8", kLanguageFrench},
        {"fr", kLanguageFrench},
        {"en_GB", kLanguageEnglish},
        {"de_DE.UTF-8", kLanguageEnglish},
        {"C", kLanguageEnglish},
        {"", kLanguageEnglish},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.expected) << c.locale;
    // The first id selects the language. For 4 the second id matters as well: 1 gives the
    // traditional table and 2 the simplified one.
    EXPECT_EQ(SystemLanguageFromIds(4, 1), kLanguageTraditionalChinese);
    EXPECT_EQ(SystemLanguageFromIds(4, 2), kLanguageSimplifiedChinese);
    EXPECT_EQ(SystemLanguageFromIds(12, 1), kLanguageFrench);
    EXPECT_EQ(SystemLanguageFromIds(7, 1), kLanguageEnglish);
    EXPECT_EQ(LanguageCodeOf(kLanguageTraditionalChinese), "ZH-TW");
    EXPECT_EQ(LanguageTableCharset(kLanguageSimplifiedChinese), kCharsetGb2312);
}

}  // namespace
}  // namespace core
