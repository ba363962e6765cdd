#pragma once
// Small text helpers shared by the main window, the menus and the update window.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/language_tables.h"

namespace core {

// 0x0105 -> "1.05", 0x1A05 -> "1A.05": hexadecimal digits, the highest only when not 0.
std::u16string FormatVersion(uint16_t version);
// "PROFILE" in `language` followed by p+1; "" for profiles outside 0..4.
std::u16string ProfileCaption(int profile, const LanguageChoice& language);
// Doubles every "&" and turns a lone "-" into "-&" so that it is no separator.
std::u16string EscapeMenuCaption(std::u16string_view caption);

std::u16string AsciiToU16(std::string_view text);

}  // namespace core
