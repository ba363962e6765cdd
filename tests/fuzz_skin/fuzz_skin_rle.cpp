// Run-length streams from skin bitmaps are outside input: malformed runs, runs past a row,
// deltas past the picture and cut streams must end cleanly without reading past the end.
#include <cstddef>
#include <cstdint>
#include <span>

#include "skin/bitmap_rle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    // The first bytes choose the picture; the rest is the stream.
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const int bits = (data[2] & 1) ? 4 : 8;
    const auto indices =
        DecodeRle(std::span<const uint8_t>(data + 3, size - 3), width, height, bits);
    volatile uint8_t sink = indices.back();
    (void)sink;
    return 0;
}
