#pragma once
// Intel HEX images for loader kinds 3 and 4, built for tests and the simulated device:
// a program of the given length after the header the image check expects.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_order.h"
#include "core/firmware_image.h"

namespace testsupport {

// A 64 KiB image (0xFF elsewhere) with a valid header at the kind's base; end = E.
inline std::vector<uint8_t> MakeHexProgram(int kind, std::string_view idText, uint16_t version,
                                           uint16_t end) {
    const auto& layout = core::HexLayoutForKind(kind);
    std::vector<uint8_t> image(65536, 0xFF);
    const std::size_t b = layout.base;
    for (std::size_t a = b; a <= end; ++a)
        image[a] = static_cast<uint8_t>(a * 7 + 3);
    core::PutU16LE(image.data() + b + 4, end);
    std::size_t at = b + 38;
    for (uint8_t x : layout.ident)
        image[at++] = x;
    for (char c : idText)
        image[at++] = static_cast<uint8_t>(c);
    image[at++] = 0;
    image[at++] = 0x02;
    for (int shift : {12, 8, -1, 4, 0})
        image[at++] = shift < 0 ? '.' : static_cast<uint8_t>(((version >> shift) & 15) | 0x30);
    image[at++] = 0;
    uint32_t sum = 0;
    for (std::size_t a = b + 4; a <= end; ++a)
        sum += image[a];
    core::PutU32LE(image.data() + b, sum);
    return image;
}

// Data records of `width` bytes for image[from..to], then the end record.
inline std::string EncodeHex(const std::vector<uint8_t>& image, std::size_t from, std::size_t to,
                             std::size_t width = 16) {
    std::string out;
    char buf[24];
    for (std::size_t a = from; a <= to; a += width) {
        const std::size_t n = std::min(width, to + 1 - a);
        uint8_t sum = static_cast<uint8_t>(n + (a >> 8) + (a & 0xFF));
        std::snprintf(buf, sizeof buf, ":%02X%04X00", static_cast<unsigned>(n),
                      static_cast<unsigned>(a));
        out += buf;
        for (std::size_t i = 0; i < n; ++i) {
            std::snprintf(buf, sizeof buf, "%02X", image[a + i]);
            out += buf;
            sum = static_cast<uint8_t>(sum + image[a + i]);
        }
        std::snprintf(buf, sizeof buf, "%02X\r\n", static_cast<uint8_t>(0x100 - sum) & 0xFF);
        out += buf;
    }
    out += ":00000001FF\r\n";
    return out;
}

}  // namespace testsupport
