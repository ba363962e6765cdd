// Control lines of a skin INI file: the scanner must stay within the line and its fields.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "skin/control_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ControlLine line =
        ParseControlLine(std::string_view(reinterpret_cast<const char*>(data), size));
    if (line.name.size() > ControlLine::kMaxField || line.flags.size() > ControlLine::kMaxField) {
        __builtin_trap();
    }
    return 0;
}
