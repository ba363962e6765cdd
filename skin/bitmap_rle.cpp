/*
 * Expands run-length coded bitmap data into one byte per pixel, for 4-bit and 8-bit streams alike.
 * One loop reads byte pairs: a non-zero first byte repeats a value, a zero first byte introduces
 * an escape or a run of literal pixels. Both kinds write at a shared cursor whose row counts from
 * the bottom, while the output is stored top row first.
 */
#include "skin/bitmap_rle.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

std::vector<uint8_t> DecodeRle(std::span<const uint8_t> s, int width, int height,
                               int bitsPerPixel) {
    // Neither side may be negative, as the casts would turn it into a huge size.
    std::vector<uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    const bool four = bitsPerPixel == 4;
    // The stream runs bottom-up: file row 0 is the last row of the picture.
    int x = 0;
    int row = 0;
    auto RowAt = [&](int r) {
        return out.data() +
               static_cast<std::size_t>(height - 1 - r) * static_cast<std::size_t>(width);
    };
    auto put = [&](uint8_t index) {
        if (x < width && row < height) {
            const std::size_t y = static_cast<std::size_t>(height - 1 - row);
            out[y * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = index;
        }
        // Advances even when nothing was written, so pixels past the row end are dropped instead
        // of wrapping into the next row.
        ++x;
    };
    std::size_t at = 0;
    while (at + 1 < s.size() && row < height) {
        const uint8_t first = s[at];
        const uint8_t second = s[at + 1];
        at += 2;
        if (first > 0) {
            // Encoded run: RLE4 alternates the two nibbles, high first.
            if (!four) {
                if (row < height && x < width) {
                    const int n = std::min<int>(first, width - x);
                    std::memset(RowAt(row) + x, second, static_cast<std::size_t>(n));
                    x += n;
                }
            } else {
                // The bytes 05 3A give the indices 3, 10, 3, 10, 3.
                for (int k = 0; k < first && x < width; ++k)
                    put(four ? ((k & 1) ? (second & 0x0F) : (second >> 4)) : second);
            }
            continue;
        }
        if (second == 0) {  // end of line
            x = 0;
            ++row;
        } else if (second == 1) {  // end of bitmap
            break;
        } else if (second == 2) {  // delta
            if (at + 1 >= s.size())
                break;
            x += s[at];
            row += s[at + 1];
            at += 2;
            // x equal to width may stay: writes there are dropped until an end of line resets x.
            if (x > width || row >= height)
                break;
        } else {
            // Absolute run of `second` pixels, padded to a 16-bit boundary.
            const std::size_t bytes = four ? (second + 1u) / 2u : second;
            // Five RLE4 pixels take 3 bytes and one of padding, so the next pair starts 4 bytes
            // on.
            const std::size_t padded = (bytes + 1u) & ~std::size_t{1};
            if (s.size() - at < bytes)
                break;
            if (!four) {
                if (row < height && x < width) {
                    const int n = std::min<int>(second, width - x);
                    std::memcpy(RowAt(row) + x, s.data() + at, static_cast<std::size_t>(n));
                }
                x += second;
            } else {
                for (int k = 0; k < second; ++k) {
                    const uint8_t b = s[at + static_cast<std::size_t>(k / 2)];
                    put((k & 1) ? (b & 0x0F) : (b >> 4));
                }
            }
            // The padding may be absent at the end of the stream; at must not pass s.size(), or
            // the unsigned subtraction above would wrap.
            at += std::min(padded, s.size() - at);
        }
    }
    return out;
}
