#pragma once
// INI text with the rules of Windows profile files: section and key names compare
// case-insensitively (ASCII), values are trimmed, the first of duplicate keys wins,
// and writing a key keeps every other line (comments, order, unknown keys) as it was.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

class IniFile {
public:
    IniFile() = default;
    static IniFile Parse(std::string_view text);
    std::string Serialize() const;

    bool HasSection(std::string_view section) const;
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback = {}) const;
    // Leading integer of the value as the profile functions read it ("12abc" is 12);
    // fallback when the key is missing or does not start with a number.
    int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
    // Keys of a section with their trimmed values, in file order, duplicates included.
    std::vector<std::pair<std::string, std::string>> SectionEntries(std::string_view section) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void DeleteKey(std::string_view section, std::string_view key);

private:
    struct Line {
        std::string text;     // the line as it stands in the file
        std::string section;  // section header name when isSection
        std::string key;      // key of a key=value line
        std::string value;    // trimmed value
        bool isSection = false;
        bool isEntry = false;
    };
    std::vector<Line> lines_;

    static Line MakeEntry(std::string_view key, std::string_view value);
    // Index range [begin, end) of the lines after the first header of the section.
    std::optional<std::pair<std::size_t, std::size_t>> SectionRange(std::string_view section) const;
};

bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b);
std::string_view TrimAscii(std::string_view s);

}  // namespace core
