/*
 * Turns a text into the code points to type and sorts its control characters into those with a key
 * of their own and those to skip.
 */
#include "platform/system/text_keysyms.h"

namespace plat {

std::vector<char32_t> TextCodePoints(const QString& text) {
    std::vector<char32_t> out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // "a\r\nb" gives three code points: the "\r" adds nothing and the next round adds the "\n".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // "\r\n" is one line break.
        } else if (!c.isSurrogate()) {
            out.push_back(c.unicode());
        }
    }
    return out;
}

std::optional<uint32_t> ControlKeysym(char32_t cp) {
    switch (cp) {
        case U'\n':
        case U'\r':
            return 0xFF0D;  // Return
        case U'\t':
            return 0xFF09;  // Tab
        case U'\b':
            return 0xFF08;  // BackSpace
        default:
            return std::nullopt;
    }
}

bool IsUntypedControl(char32_t cp) {
    if (ControlKeysym(cp))
        return false;
    // The keyed controls have returned already, so 0x09 never gets here, while 0x1B, 0x7F and 0x85
    // count as untyped.
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp > 0x10FFFF;
}

}  // namespace plat
