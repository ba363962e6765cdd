/*
 * Builds short UTF-16 texts for display from versions, profile numbers and captions. The functions
 * keep no state and can be called in any order; ProfileCaption alone depends on the chosen
 * language.
 */
#include "core/ui_text.h"

#include "core/language_rows.h"
#include "core/language_tables.h"

namespace core {

// Widens each char to one unit without decoding, so the text must be plain ASCII.
std::u16string AsciiToU16(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string FormatVersion(uint16_t version) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string text;
    // Each four bits become one digit, so 0x0A10 gives "A.10", not a decimal number.
    if (version >= 0x1000)
        text.push_back(static_cast<char16_t>(kHex[(version >> 12) & 0xF]));
    text.push_back(static_cast<char16_t>(kHex[(version >> 8) & 0xF]));
    text.push_back(u'.');
    text.push_back(static_cast<char16_t>(kHex[(version >> 4) & 0xF]));
    text.push_back(static_cast<char16_t>(kHex[version & 0xF]));
    return text;
}

std::u16string ProfileCaption(int profile, const LanguageChoice& language) {
    if (profile < 0 || profile > 4)
        return {};
    return language.Text(kRowProfile) + AsciiToU16(std::to_string(profile + 1));
}

std::u16string EscapeMenuCaption(std::u16string_view caption) {
    if (caption == u"-")
        return u"-&";
    std::u16string out;
    for (char16_t c : caption) {
        out.push_back(c);
        if (c == u'&')
            out.push_back(u'&');
    }
    return out;
}

}  // namespace core
