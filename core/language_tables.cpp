#include "core/language_tables.h"

#include <array>
#include <cctype>
#include <span>

#include "core/language_rows.h"

namespace core {
namespace {

struct LanguageTable {
    const char* code;
    uint8_t charset;
    std::span<const std::u16string_view> (*rows)();
    std::span<const std::u16string_view> (*programRows)();
};

const std::array<LanguageTable, kLanguageCount> kTables = {{
    {"EN", kCharsetAnsi, &language_data::EnglishRows, &language_data::EnglishProgramRows},
    {"ZH-CN", kCharsetGb2312, &language_data::SimplifiedChineseRows,
     &language_data::EnglishProgramRows},
    {"ZH-TW", kCharsetChineseBig5, &language_data::TraditionalChineseRows,
     &language_data::EnglishProgramRows},
    {"FR", kCharsetAnsi, &language_data::FrenchRows, &language_data::FrenchProgramRows},
    {"DE", kCharsetAnsi, &language_data::GermanRows, &language_data::GermanProgramRows},
}};

bool ValidIndex(int index) {
    return index >= 0 && index < kLanguageCount;
}

// Widens byte by byte without decoding UTF-8, so it suits ASCII input only; RowOf passes just
// brackets and digits.
std::u16string Ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

std::u16string RowOf(const LanguageTable& table, int row) {
    if (row >= kProgramRowBase) {
        const auto extra = table.programRows();
        if (static_cast<std::size_t>(row - kProgramRowBase) < extra.size())
            return std::u16string(extra[static_cast<std::size_t>(row - kProgramRowBase)]);
    }
    const auto rows = table.rows();
    if (row < 0)
        return u"[???]";
    if (static_cast<std::size_t>(row) >= rows.size())
        return Ascii("[" + std::to_string(row) + "]");
    return std::u16string(rows[static_cast<std::size_t>(row)]);
}

}  // namespace

int LanguageRowCount(int languageIndex) {
    if (!ValidIndex(languageIndex))
        return 0;
    return static_cast<int>(kTables[languageIndex].rows().size());
}

std::u16string LanguageRow(int languageIndex, int row) {
    if (!ValidIndex(languageIndex))
        return {};
    return RowOf(kTables[languageIndex], row);
}

std::string LanguageCodeOf(int languageIndex) {
    return ValidIndex(languageIndex) ? kTables[languageIndex].code : "EN";
}

uint8_t LanguageTableCharset(int languageIndex) {
    return ValidIndex(languageIndex) ? kTables[languageIndex].charset
                                     : static_cast<uint8_t>(kCharsetDefault);
}

// No id leads to German, so a German system gets English here and German is reached through the
// language setting.
int SystemLanguageFromIds(int primaryLanguage, int subLanguage) {
    switch (primaryLanguage) {
        case 4:
            // Sub-language 2, and 0 for an unknown region, fall through to Simplified Chinese.
            return (subLanguage == 1 || subLanguage == 3 || subLanguage == 4 || subLanguage == 5)
                       ? kLanguageTraditionalChinese
                       : kLanguageSimplifiedChinese;
        case 12:
            return kLanguageFrench;
        default:
            return kLanguageEnglish;
    }
}

// Splits the name into language and territory, then reuses the id rule so both routes agree.
// "zh_TW.UTF-8" is cut to "zh_TW", split into "zh" and "tw", and becomes ids 4 and 1, which give
// Traditional Chinese. "C" has no separator, matches no language and ends as English.
int SystemLanguageFromLocale(std::string_view localeName) {
    auto lower = [](std::string_view s) {
        std::string out;
        // The cast to unsigned char is needed because tolower has undefined behaviour for negative
        // values other than EOF, and char may be signed.
        for (char c : s)
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        return out;
    };
    // Drops the encoding and modifier. Without a "." or "@" the search returns npos, and substr
    // then keeps the whole name.
    std::string_view rest = localeName.substr(0, localeName.find_first_of(".@"));
    std::size_t sep = rest.find_first_of("_-");
    std::string language = lower(rest.substr(0, sep));
    // Without a separator, sep + 1 would wrap to 0 and the language itself would be taken as the
    // territory, hence the separate case.
    std::string territory = sep == std::string_view::npos ? "" : lower(rest.substr(sep + 1));
    if (language == "zh") {
        // Windows sub-languages: 1 Taiwan, 2 PRC, 3 Hong Kong, 4 Singapore, 5 Macau.
        int sub = 0;
        if (territory == "tw" || territory == "hant" || territory.starts_with("hant_"))
            sub = 1;
        else if (territory == "cn")
            sub = 2;
        else if (territory == "hk")
            sub = 3;
        else if (territory == "sg")
            sub = 4;
        else if (territory == "mo")
            sub = 5;
        return SystemLanguageFromIds(4, sub);
    }
    if (language == "fr")
        return SystemLanguageFromIds(12, 1);
    if (language == "en")
        return SystemLanguageFromIds(9, 1);
    return SystemLanguageFromIds(0, 0);
}

// The array is static so that the returned span still points at live data after the call.
std::span<const int> MenuLanguages() {
    static constexpr int kMenu[] = {kLanguageEnglish, kLanguageGerman};
    return kMenu;
}

void LanguageChoice::SetOffered(int languageIndex, bool offered) {
    if (ValidIndex(languageIndex))
        offered_[languageIndex] = offered;
}

bool LanguageChoice::Offered(int languageIndex) const {
    return ValidIndex(languageIndex) && offered_[languageIndex];
}

void LanguageChoice::Choose(int languageSetting, int systemLanguageIndex) {
    system_ = ValidIndex(systemLanguageIndex) ? systemLanguageIndex : kLanguageEnglish;
    if (languageSetting == kLanguageEnglish)
        current_ = kLanguageEnglish;
    else if (languageSetting == kLanguageGerman)
        current_ = kLanguageGerman;
    else
        current_ = offered_[system_] ? system_ : kLanguageEnglish;
}

std::u16string LanguageChoice::Text(int row) const {
    if (!ValidIndex(current_))
        return {};
    return RowOf(kTables[current_], row);
}

std::string LanguageChoice::Code(bool english) const {
    if (english)
        return "EN";
    return LanguageCodeOf(current_);
}

}  // namespace core
