/*
 * Turns start at login on and off through a desktop entry file, and reads back whether it is on.
 * The file is the only state: enabling builds the whole text and writes it over the old entry,
 * disabling deletes it. Reading also honours an entry that is present but marked as off inside. An
 * argument that cannot be written as an Exec word stops the enabling before the disk is touched.
 */
#include "platform/system/autostart.h"

#include <string_view>
#include <system_error>

#include "platform/system/atomic_file.h"
#include "platform/system/paths.h"

namespace plat {

namespace {

// One argument of an Exec line, quoted where the desktop entry rules ask for it; then
// escaped again as a desktop file string (backslashes doubled).
std::optional<std::string> ExecArgument(std::string_view arg) {
    constexpr std::string_view reserved = " \t\"'\\><~|&;$*?#()`";
    bool quote = arg.empty();
    std::string inner;
    for (char c : arg) {
        // A control character such as a newline would end the Exec line early, so the argument is
        // refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::nullopt;
        if (reserved.find(c) != std::string_view::npos)
            quote = true;
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            inner += '\\';
        inner += c;
    }
    std::string out;
    // Both layers add up: a$b becomes "a\$b" in quotes, then "a\\$b" in the file, and one
    // backslash ends as four. A percent sign is doubled because a single one starts a field code.
    for (char c : quote ? "\"" + inner + "\"" : std::string(arg)) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out;
}

bool SwitchedOff(std::string_view text) {
    bool inEntry = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        // Keys count only inside the main group; any other group header switches the matching off
        // again.
        if (!line.empty() && line.front() == '[')
            inEntry = line == "[Desktop Entry]";
        else if (inEntry && (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false"))
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::filesystem::path AutostartEntryPath() {
    return ConfigHome() / "autostart" / "harrow800.desktop";
}

// A missing, unreadable or over 64 KiB entry counts as off.
bool AutostartEnabled(const std::filesystem::path& entry) {
    const auto text = ReadTextFile(entry, 64 * 1024);
    return text && !SwitchedOff(*text);
}

std::optional<std::string> AutostartEntryText(const std::filesystem::path& executable,
                                              const std::vector<std::string>& arguments) {
    auto exec = ExecArgument(executable.string());
    if (!exec)
        return std::nullopt;
    for (const std::string& argument : arguments) {
        const auto quoted = ExecArgument(argument);
        if (!quoted)
            return std::nullopt;
        *exec += ' ' + *quoted;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Harrow 800\n"
           "Comment=Starts harrow800 in the tray\n"
           "Exec=" +
           *exec +
           " Hide\n"
           "Icon=harrow800\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool SetAutostart(const std::filesystem::path& entry, bool enable,
                  const std::filesystem::path& executable,
                  const std::vector<std::string>& arguments) {
    std::error_code ec;
    if (!enable) {
        // Removing an absent entry sets no error, so disabling twice succeeds.
        std::filesystem::remove(entry, ec);
        return !ec;
    }
    const auto text = AutostartEntryText(executable, arguments);
    if (!text)
        return false;
    // The folder must exist first, as the write puts its temporary file there.
    std::filesystem::create_directories(entry.parent_path(), ec);
    return !ec && WriteFileAtomic(entry, *text);
}

}  // namespace plat
