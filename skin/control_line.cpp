/*
 * Splits one control line into a name, a flags text and up to eight integers, in a single pass
 * from left to right. Each step starts where the previous one stopped, and the first mismatch
 * returns what has been filled so far, with fieldsScanned telling how far it got.
 */
#include "skin/control_line.h"

#include <cctype>
#include <climits>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// %d: optional white space, optional sign, at least one digit. Values beyond the range of
// int saturate.
bool ScanInt(std::string_view s, std::size_t& pos, int& out) {
    // Works on a copy, so pos and out stay unchanged when no number is found.
    std::size_t p = pos;
    while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p])))
        ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
        negative = s[p] == '-';
        ++p;
    }
    if (p >= s.size() || !IsDigit(s[p]))
        return false;
    long long v = 0;
    while (p < s.size() && IsDigit(s[p])) {
        // Further digits are skipped once v reaches 2^40: v cannot overflow, yet is already far
        // beyond int and saturates below.
        if (v < (1LL << 40))
            v = v * 10 + (s[p] - '0');
        ++p;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    out = static_cast<int>(v);
    pos = p;
    return true;
}

}  // namespace

ControlLine ParseControlLine(std::string_view s) {
    ControlLine line;
    std::size_t pos = 0;

    // %[^,]
    const std::size_t nameEnd = s.find(',');
    const std::size_t nameLen = (nameEnd == std::string_view::npos ? s.size() : nameEnd);
    if (nameLen == 0)
        return line;
    // Only the stored text is cut; scanning goes on after the full name.
    line.name = std::string(s.substr(0, std::min(nameLen, ControlLine::kMaxField)));
    line.fieldsScanned = 1;
    pos = nameLen;

    if (pos >= s.size() || s[pos] != ',')
        return line;
    ++pos;

    // %[^0-9]
    std::size_t flagsEnd = pos;
    while (flagsEnd < s.size() && !IsDigit(s[flagsEnd]))
        ++flagsEnd;
    if (flagsEnd == pos)
        return line;
    // Everything up to the first digit belongs to the flags, including the last comma, which
    // IsOnce looks for, and a sign: "OK,ONCE,-5,3" gives flags "ONCE,-" and x = 5.
    line.flags = std::string(s.substr(pos, std::min(flagsEnd - pos, ControlLine::kMaxField)));
    line.fieldsScanned = 2;
    pos = flagsEnd;

    for (std::size_t i = 0; i < line.values.size(); ++i) {
        if (i > 0) {
            if (pos >= s.size() || s[pos] != ',')
                return line;
            ++pos;
        }
        int v = 0;
        if (!ScanInt(s, pos, v))
            return line;
        line.values[i] = v;
        ++line.fieldsScanned;
    }
    return line;
}
