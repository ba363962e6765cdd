#include "tools/skingen/required_names.h"

namespace skingen {

std::optional<RequiredNames> ParseRequiredNames(std::string_view text, std::string* error) {
    RequiredNames out;
    std::vector<std::string>* current = nullptr;
    int lineNo = 0;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++lineNo;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // A page name itself may contain brackets ("[0][0]"), so a section header is a
        // line that starts with '[' and names an INI file or one of the file lists.
        if (line.front() == '[' && line.back() == ']') {
            std::string name(line.substr(1, line.size() - 2));
            if (name == "skin files") {
                current = &out.skinFiles;
                continue;
            }
            if (name == "data files") {
                current = &out.dataFiles;
                continue;
            }
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ini") == 0) {
                current = &out.pages[name];
                continue;
            }
        }
        if (current == nullptr) {
            if (error)
                *error = "line " + std::to_string(lineNo) + ": name outside a section";
            return std::nullopt;
        }
        current->emplace_back(line);
    }
    return out;
}

}  // namespace skingen
