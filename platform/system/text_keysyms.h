#pragma once
// What both typers take from a text: its characters, and the keys of the control
// characters that have one.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace plat {

// The code points of a text: surrogate pairs joined, "\r\n" one line break, lone
// surrogates left out.
std::vector<char32_t> TextCodePoints(const QString& text);

// Return for a line break, Tab, BackSpace; nullopt for every other character.
std::optional<uint32_t> ControlKeysym(char32_t cp);

// The other control characters and what is no character at all: not typed.
bool IsUntypedControl(char32_t cp);

}  // namespace plat
