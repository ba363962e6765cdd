#pragma once
// The five built-in language tables and the choice of the current one. Every visible
// text is a row number; the same row means the same text in every language.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace core {

constexpr int kLanguageCount = 5;

// Rows from here on are the program's own texts beyond the tables' rows (desktop
// notifications, the tray's autostart item): English, French and German; the Chinese tables show
// them in English.
constexpr int kProgramRowBase = 1000;
enum ProgramRow : int {
    kRowBatteryLowTitle = kProgramRowBase,  // "Battery low"
    kRowBatteryLowText,                     // "%1: battery at %2 %"
    kRowProfileSwitchedTitle,               // "Profile switched"
    kRowProfileSwitchedText,                // "%1 for %2": profile, program
    kRowStartWithDesktop,                   // "Start with the desktop" (tray menu)
};

enum LanguageIndex : int {
    kLanguageEnglish = 0,
    kLanguageSimplifiedChinese = 1,
    kLanguageTraditionalChinese = 2,
    kLanguageFrench = 3,
    kLanguageGerman = 4,
};

// Font character sets of the tables (the values the font APIs use).
enum LanguageCharset : uint8_t {
    kCharsetAnsi = 0,
    kCharsetDefault = 1,
    kCharsetGb2312 = 134,
    kCharsetChineseBig5 = 136,
};

// Rows of a table (291; French 290), or 0 for an unknown index.
int LanguageRowCount(int languageIndex);
// Row `row` of table `languageIndex`, with the rules of GetLanguageText ("[???]" for a
// negative row, "[N]" beyond the table, "" for an unknown table).
std::u16string LanguageRow(int languageIndex, int row);
// "EN", "ZH-CN", "ZH-TW", "FR", "DE"; "EN" for an unknown index.
std::string LanguageCodeOf(int languageIndex);
uint8_t LanguageTableCharset(int languageIndex);

// The system table from Windows-style primary and sub-language ids: Chinese (4) with
// sub-language 1, 3, 4 or 5 is Traditional Chinese, other Chinese Simplified; English
// (9) English; French (12) French; anything else English.
int SystemLanguageFromIds(int primaryLanguage, int subLanguage);
// The same rule from a POSIX locale name such as "zh_TW.UTF-8", "fr_CA" or "C".
int SystemLanguageFromLocale(std::string_view localeName);

// The languages of the language menu, in menu order: English and German.
std::span<const int> MenuLanguages();

// The tables the language menu offers, the system's table and the current one. The program
// keeps one in its process state; what shows text in the current language is given it.
class LanguageChoice {
public:
    void SetOffered(int languageIndex, bool offered);
    bool Offered(int languageIndex) const;

    // ChooseLanguageTable: setting 0 gives English and 4 German; any other value gives the
    // system table, or English when the system table is not offered.
    void Choose(int languageSetting, int systemLanguageIndex);
    // -1 before a table is chosen.
    int Current() const { return current_; }
    int System() const { return system_; }

    // GetLanguageText: "" without a current table, "[???]" for row < 0, "[N]" for rows
    // beyond the table.
    std::u16string Text(int row) const;
    // "EN" when `english`; otherwise the current table's code ("EN" without one).
    std::string Code(bool english) const;

private:
    int current_ = -1;
    int system_ = -1;
    std::array<bool, kLanguageCount> offered_{};
};

}  // namespace core
