// The contact sheets show each language's own texts: a sample caption that the language
// tables hold must name its row, or the German sheet shows it in English.
#include <gtest/gtest.h>

#include "core/language_tables.h"
#include "tools/skingen/pages/pages.h"

namespace {

TEST(SampleCaptions, NoLiteralCaptionIsATextOfTheLanguageTables) {
    std::map<QString, int> rows;
    for (int r = 5; r < core::LanguageRowCount(core::kLanguageEnglish); ++r) {
        const QString text =
            QString::fromStdU16String(core::LanguageRow(core::kLanguageEnglish, r)).toCaseFolded();
        if (!text.isEmpty() &&
            QString::fromStdU16String(core::LanguageRow(core::kLanguageGerman, r)).toCaseFolded() !=
                text)
            rows.emplace(text, r);
    }
    std::vector<std::string> literal;
    for (const skingen::Page& page : skingen::AllPages()) {
        for (const skingen::Control& c : page.controls) {
            if (!c.caption || c.caption->row >= 0)
                continue;
            if (const auto it = rows.find(c.caption->text.toCaseFolded()); it != rows.end())
                literal.push_back(page.ini + ": " + c.name + " \"" + c.caption->text.toStdString() +
                                  "\" is row " + std::to_string(it->second));
        }
    }
    std::string all;
    for (const auto& l : literal)
        all += "\n  " + l;
    EXPECT_TRUE(literal.empty()) << all;
}

}  // namespace
