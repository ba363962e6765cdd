/*
 * Keeps INI text as a list of lines, each holding its original text beside the section name or key
 * and value parsed from it. Lookups go through SectionRange and use the parsed fields alone, while
 * Serialize writes the text alone. An edit therefore has to change both sides together, which is
 * why new entries are built in MakeEntry. Lines that are neither header nor entry stay in the list
 * untouched, so a load and save keeps them in place.
 */
#include "core/ini_file.h"

#include <charconv>

namespace core {

namespace {
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value as the profile functions give it back: trimmed, one pair of enclosing quotes
// dropped. Used for parsed and for written lines alike, so a read after a write gives
// what the file gives after a reload.
std::string StoredValue(std::string_view raw) {
    // Trimming comes before the quote test, so blanks outside the quotes go and blanks inside
    // stay.
    std::string_view v = TrimAscii(raw);
    // The length test keeps a lone quote character as the value; without it the one character
    // would match as both ends of a pair.
    if (v.size() >= 2 &&
        ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\''))) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
}
}  // namespace

// The result is a view into the caller's text and is valid only as long as that text is. Input of
// nothing but blanks gives an empty view.
std::string_view TrimAscii(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only A to Z are folded; bytes of non-ASCII letters have to match exactly.
bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    // UTF-8 byte order marks are not part of the first line: all of them go, so that what
    // a save writes back reads as the same file.
    while (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // Text after the last newline still becomes a line, but a final newline does not add an
        // empty one: "a\n" gives one line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // The carriage return goes because Serialize ends each line with CR LF and would otherwise
        // double it.
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);

        Line line;
        line.text = std::string(raw);
        std::string_view t = TrimAscii(raw);
        // A line starting with '[' but lacking ']' is kept as plain text, even if it contains '='.
        if (!t.empty() && t.front() == '[') {
            std::size_t close = t.find(']');
            if (close != std::string_view::npos) {
                line.isSection = true;
                // For "[ab]" close is 3, so two characters are taken from index 1. Text behind the
                // bracket stays only in line.text.
                line.section = std::string(TrimAscii(t.substr(1, close - 1)));
            }
        } else if (!t.empty() && t.front() != ';') {
            // The first '=' separates, so "a=b=c" has key "a" and value "b=c".
            std::size_t eq = t.find('=');
            if (eq != std::string_view::npos) {
                line.isEntry = true;
                line.key = std::string(TrimAscii(t.substr(0, eq)));
                line.value = StoredValue(t.substr(eq + 1));
            }
        }
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

// Line ends come out as CR LF whatever the input used, the last line included.
std::string IniFile::Serialize() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.text;
        out += "\r\n";
    }
    return out;
}

std::optional<std::pair<std::size_t, std::size_t>> IniFile::SectionRange(
    std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].isSection && EqualsIgnoreCaseAscii(lines_[i].section, section)) {
            // The range ends at the next header of any name. With headers at 2 and 5 it is [3, 5);
            // a header on the last line gives an empty range. A later section of the same name is
            // not joined to the first.
            std::size_t end = i + 1;
            while (end < lines_.size() && !lines_[end].isSection)
                ++end;
            return std::make_pair(i + 1, end);
        }
    }
    return std::nullopt;
}

bool IniFile::HasSection(std::string_view section) const {
    return SectionRange(section).has_value();
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
    auto range = SectionRange(section);
    if (!range)
        return std::nullopt;
    for (std::size_t i = range->first; i < range->second; ++i) {
        if (lines_[i].isEntry && EqualsIgnoreCaseAscii(lines_[i].key, key))
            return lines_[i].value;
    }
    return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    auto v = Read(section, key);
    // The fallback stands in for a missing key only; "key=" gives an empty string.
    return v ? *v : std::string(fallback);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
    auto v = Read(section, key);
    if (!v)
        return fallback;
    std::string_view s = *v;
    bool negative = false;
    // The sign is taken off here because from_chars does not accept a leading '+'.
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    long long value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // A number too large for long long also ends here, with the fallback.
    if (ec != std::errc{} || ptr == s.data())
        return fallback;
    return static_cast<int>(negative ? -value : value);
}

std::vector<std::pair<std::string, std::string>> IniFile::SectionEntries(
    std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    auto range = SectionRange(section);
    if (!range)
        return out;
    for (std::size_t i = range->first; i < range->second; ++i) {
        if (lines_[i].isEntry)
            out.emplace_back(lines_[i].key, lines_[i].value);
    }
    return out;
}

IniFile::Line IniFile::MakeEntry(std::string_view key, std::string_view value) {
    Line line;
    line.isEntry = true;
    line.key = std::string(key);
    line.value = StoredValue(value);
    // The text keeps the value as passed, quotes included, while line.value holds what a reload
    // would give: writing "x" with its quotes stores x without them.
    line.text = line.key + "=" + std::string(value);
    return line;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    auto range = SectionRange(section);
    if (!range) {
        Line header;
        header.isSection = true;
        header.section = std::string(section);
        header.text = "[" + header.section + "]";
        lines_.push_back(std::move(header));
        lines_.push_back(MakeEntry(key, value));
        return;
    }
    // A new key goes behind the section's last entry, or right below the header if there is none.
    // With entries at 1 and 2, a blank line at 3 and the next header at 4, it is inserted at 3,
    // ahead of the blank line.
    std::size_t insertAt = range->first;
    for (std::size_t i = range->first; i < range->second; ++i) {
        if (lines_[i].isEntry) {
            if (EqualsIgnoreCaseAscii(lines_[i].key, key)) {
                // The file's spelling of the key survives, not the caller's. Blanks around the key
                // and '=' are lost because the line is rebuilt.
                std::string keptKey = lines_[i].key;
                lines_[i] = MakeEntry(keptKey, value);
                return;
            }
            insertAt = i + 1;
        }
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), MakeEntry(key, value));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    auto range = SectionRange(section);
    if (!range)
        return;
    for (std::size_t i = range->first; i < range->second; ++i) {
        if (lines_[i].isEntry && EqualsIgnoreCaseAscii(lines_[i].key, key)) {
            // Erasing shifts the later lines, so range is stale from here on. Only the first match
            // goes; a duplicate below it is what Read finds next.
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

}  // namespace core
