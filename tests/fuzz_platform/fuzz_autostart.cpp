// Any bytes as the autostart entry read back at start, and as the path of the program the
// entry is written for. Reading never fails loudly; an entry switched off in its
// [Desktop Entry] group reads as off; an entry written for a path starts exactly that
// program with the word Hide, as a desktop parses its Exec line, and reads as on; a path
// that cannot be written leaves the old entry byte for byte; switching off removes it.
//
// Input: a length L, L bytes of the program's path, then the entry's text.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/autostart.h"

namespace {

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        char name[] = "/tmp/harrow800-fuzz-autostart-XXXXXX";
        if (::mkdtemp(name) == nullptr)
            std::abort();
        path = name;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& Folder() {
    static const TempFolder folder;
    return folder.path;
}

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// The arguments of an Exec value as a desktop reads them: the string escapes first
// (\\ \s \n \t \r, and %% for a percent sign), then words split at unquoted spaces, with
// \" \` \$ \\ inside double quotes. Nothing for a value a desktop would refuse.
std::optional<std::vector<std::string>> ExecArguments(std::string_view value) {
    std::string s;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const char n = value[++i];
            s += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
        } else if (c == '%') {
            if (i + 1 >= value.size() || value[i + 1] != '%')
                return std::nullopt;
            s += '%';
            ++i;
        } else {
            s += c;
        }
    }
    std::vector<std::string> args;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            inWord = true;
            for (++i;; ++i) {
                if (i >= s.size())
                    return std::nullopt;
                if (s[i] == '"')
                    break;
                if (s[i] == '\\' && i + 1 < s.size() &&
                    std::string_view("\"`$\\").find(s[i + 1]) != std::string_view::npos)
                    ++i;
                word += s[i];
            }
        } else if (c == ' ') {
            if (inWord)
                args.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        args.push_back(word);
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t length = in.empty() ? 0 : std::min<std::size_t>(in[0] & 0xFF, in.size() - 1);
    const std::string program(in.substr(in.empty() ? 0 : 1, length));
    const std::string text(in.substr(std::min(in.size(), 1 + length)));
    const auto entry = Folder() / "autostart" / "harrow800.desktop";
    std::error_code ec;
    std::filesystem::create_directories(entry.parent_path(), ec);

    Write(entry, text);
    plat::AutostartEnabled(entry);
    Write(entry, text + "\n[Desktop Entry]\nHidden=true\n");
    if (plat::AutostartEnabled(entry))
        std::abort();

    Write(entry, text);
    const std::filesystem::path executable(program);
    const auto written = plat::AutostartEntryText(executable);
    const bool set = plat::SetAutostart(entry, true, executable);
    if (set != written.has_value())
        std::abort();
    if (!set) {
        if (Contents(entry) != text)
            std::abort();
    } else {
        if (Contents(entry) != *written || !plat::AutostartEnabled(entry))
            std::abort();
        std::size_t execLines = 0;
        std::string_view rest = *written;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            if (line.starts_with("Exec=")) {
                ++execLines;
                const auto args = ExecArguments(line.substr(5));
                if (!args || *args != std::vector<std::string>{program, "Hide"})
                    std::abort();
            }
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
        if (execLines != 1)
            std::abort();
    }
    if (!plat::SetAutostart(entry, false, executable) || plat::AutostartEnabled(entry) ||
        std::filesystem::exists(entry, ec))
        std::abort();
    return 0;
}
