// Bitmap files from a skin folder are outside input: decoding must never read out of
// bounds, whatever the headers claim.
#include <cstddef>
#include <cstdint>
#include <span>

#include "skin/bitmap_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto decoded = DecodeBmp(std::span<const uint8_t>(data, size));
    if (decoded) {
        const Bitmap24& b = decoded->bitmap;
        volatile TColorRef sink = b.Pixel(b.Width() - 1, b.Height() - 1);
        (void)sink;
    }
    return 0;
}
