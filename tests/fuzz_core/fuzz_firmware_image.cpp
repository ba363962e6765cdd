// Any bytes as a firmware file: as a kind-5 binary image, as Intel HEX for loader kinds
// 3 and 4, and as a firmware file name. What the checks let through must hold what the
// loaders then rely on. An odd first byte makes every record's checksum right, so that
// inputs get past the line checks to the records and the image header.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "core/byte_order.h"
#include "core/firmware_image.h"

namespace {

constexpr std::string_view kIdText = "HARROW800-LDR";
constexpr uint16_t kVersion = 0x0018;

int Digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Rewrites the last two digits of each record so that its bytes sum to zero.
void FixRecordChecksums(std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::size_t last = end;
        if (last > start && text[last - 1] == '\r')
            --last;
        const std::size_t digits = last - start - 1;
        if (last > start + 4 && text[start] == ':' && digits % 2 == 0) {
            uint8_t sum = 0;
            bool hex = true;
            for (std::size_t i = start + 1; i + 2 < last; i += 2) {
                const int hi = Digit(text[i]);
                const int lo = Digit(text[i + 1]);
                hex = hex && hi >= 0 && lo >= 0;
                sum = static_cast<uint8_t>(sum + hi * 16 + lo);
            }
            if (hex) {
                const uint8_t check = static_cast<uint8_t>(0x100 - sum);
                constexpr char kHex[] = "0123456789ABCDEF";
                text[last - 2] = kHex[check >> 4];
                text[last - 1] = kHex[check & 15];
            }
        }
        start = end + 1;
    }
}

void CheckKind5(std::span<const uint8_t> bytes) {
    const auto problem = core::CheckKind5Image(bytes);
    if (problem != core::Kind5Problem::None)
        return;
    if (bytes.size() < core::kKind5MinSize || bytes.size() > core::kKind5MaxSize ||
        core::GetU32LE(bytes.data() + core::kKind5LengthOffset) != bytes.size())
        std::abort();
    // The erase covers the whole image and stays within the flash.
    const std::size_t pages = core::Kind5ErasePages(bytes.size());
    if (pages < 1 || pages > core::kKind5MaxPages || pages * core::kKind5PageSize < bytes.size())
        std::abort();
}

void CheckHex(std::string_view text) {
    std::string problem;
    const auto image = core::DecodeIntelHex(text, &problem);
    if (!image) {
        if (problem.empty())
            std::abort();
        return;
    }
    uint16_t sum = 0;
    for (std::size_t a = 0; a < core::HexImage::kSize; ++a) {
        sum = static_cast<uint16_t>(sum + image->bytes[a]);
        if (!image->written[a] && image->bytes[a] != 0xFF)
            std::abort();
    }
    // A file whose only data record is empty decodes to an image with nothing written;
    // the header check below refuses it, so nothing of it reaches the flash.
    if (sum != image->sum)
        std::abort();
    for (int kind : {3, 4}) {
        if (!core::CheckHexImage(*image, kind, kIdText, kVersion))
            continue;
        // A taken program lies inside the kind's range with no gap a flash would fill.
        const auto& layout = core::HexLayoutForKind(kind);
        const uint16_t end = core::HexImageEnd(*image, kind);
        if (end <= layout.endAbove || end >= layout.endBelow)
            std::abort();
        for (std::size_t a = layout.base; a <= end; ++a)
            if (!image->written[a])
                std::abort();
    }
}

void CheckName(std::string_view name) {
    const auto version = core::ParseFirmwareFileVersion(name, "CB4L17-004-APP-ENC-V", "bin");
    if (version && (*version < 0 || *version > 0xFF))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    CheckKind5(bytes);
    CheckName({reinterpret_cast<const char*>(data), size});
    if (size > 0 && (data[0] & 1) != 0) {
        std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
        FixRecordChecksums(text);
        CheckHex(text);
    } else {
        CheckHex({reinterpret_cast<const char*>(data), size});
    }
    return 0;
}
