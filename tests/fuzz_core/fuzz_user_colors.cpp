// Any bytes as "customDefineColor.txt": loading gives every slot a colour or the empty
// mark, rewrites the first sixteen lines in the file's own form and keeps the others as
// they were; the text written reads back to the same slots and the same text.
#include <cstdlib>
#include <string>

#include "core/user_colors.h"

namespace {

// The file's lines as the table splits them (a CR before the line feed dropped, unless
// `keepCr`).
std::vector<std::string> Lines(const std::string& text, bool keepCr = false) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!keepCr && !line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    core::UserColorTable table;
    table.Load(file);
    const std::string written = table.Text();
    const auto in = Lines(file);
    const auto out = Lines(written, true);
    if (out.size() != std::max<std::size_t>(in.size(), core::kUserColorSlotCount))
        std::abort();
    for (int slot = 0; slot < core::kUserColorSlotCount; ++slot) {
        const int32_t raw = table.Raw(slot);
        if (raw != core::kEmptyUserColor && (raw < 0 || raw > 0xFFFFFF))
            std::abort();
        const char letter = static_cast<char>('A' + slot);
        if (out[static_cast<std::size_t>(slot)] != core::UserColorLine(letter, raw))
            std::abort();
        // A line that reads as a colour gives that colour, any other the default.
        const auto parsed =
            static_cast<std::size_t>(slot) < in.size()
                ? core::ParseUserColorLine(in[static_cast<std::size_t>(slot)], letter)
                : std::nullopt;
        if (raw != parsed.value_or(core::kDefaultUserColors[static_cast<std::size_t>(slot)]))
            std::abort();
    }
    for (std::size_t k = core::kUserColorSlotCount; k < in.size(); ++k) {
        if (out[k] != in[k])
            std::abort();
    }
    core::UserColorTable again;
    again.Load(written);
    // A kept line that still ends in CR (it ended in two) reads as a CRLF line next time.
    bool crLeft = false;
    for (const auto& line : out)
        crLeft = crLeft || (!line.empty() && line.back() == '\r');
    if (!crLeft && again.Text() != written)
        std::abort();
    for (int slot = 0; slot < core::kUserColorSlotCount; ++slot) {
        if (again.Raw(slot) != table.Raw(slot))
            std::abort();
    }
    // A colour stored goes into its own line only.
    const auto before = Lines(again.Text(), true);
    const int slot = size > 0 ? data[0] % core::kUserColorSlotCount : 0;
    again.Store(slot, 0x123456);
    const auto after = Lines(again.Text(), true);
    if (after.size() != before.size())
        std::abort();
    for (std::size_t k = 0; k < after.size(); ++k) {
        const bool mine = k == static_cast<std::size_t>(slot);
        if (after[k] !=
            (mine ? core::UserColorLine(static_cast<char>('A' + slot), 0x123456) : before[k]))
            std::abort();
    }
    return 0;
}
