/*
 * Reads skin images from disk and turns them into Bitmap24 pixels or, where possible, into palette
 * indices wrapped in a PageLook. DecodeBmp parses BMP bytes in a fixed order: headers, channel
 * masks, palette, then pixels, checking sizes against the data before each part is read.
 * LoadSkinBitmap picks the JPEG reader or DecodeBmp by file extension and cuts the result to the
 * wanted size. LoadSkinLook asks for indices first and falls back to LoadSkinBitmap when the file
 * yields none. Failures come back as an empty optional.
 */
#include "skin/bitmap_loader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/system/atomic_file.h"
#include "skin/bitmap_rle.h"

namespace {

// Assembles little-endian bytes by hand, so neither alignment nor the host's byte order matters.
// There is no bounds check: the caller must have made sure that the bytes exist.
uint32_t U16(std::span<const uint8_t> b, std::size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8);
}
uint32_t U32(std::span<const uint8_t> b, std::size_t at) {
    return U16(b, at) | (U16(b, at + 2) << 16);
}
int32_t I32(std::span<const uint8_t> b, std::size_t at) {
    return static_cast<int32_t>(U32(b, at));
}

// Describes where one colour sits inside a 16- or 32-bit pixel. The shift and the bit count
// describe the field fully only if the mask is one unbroken run of bits, which ContiguousMask
// checks for masks read from a file.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(uint32_t m = 0) : mask(m) {
        // A zero mask has no lowest set bit: countr_zero would give 32, an invalid shift for a
        // 32-bit value. Leaving bits at 0 makes Expand return 0 instead.
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
    }
    // Scales the channel to 8 bits by bit replication (5 bits: v << 3 | v >> 2).
    uint8_t Expand(uint32_t pixel) const {
        if (bits == 0)
            return 0;
        uint32_t v = (pixel & mask) >> shift;
        // Wide channels keep their top eight bits; a 10-bit 1023 becomes 1023 >> 2 = 255.
        if (bits >= 8)
            return static_cast<uint8_t>(v >> (bits - 8));
        uint32_t out = 0;
        int filled = 0;
        // Repeats the value from its high end until eight bits are filled, so full scale maps to
        // 255. A 5-bit 22 first gives 22, then (22 << 3) | (22 >> 2) = 181; a single set bit is
        // repeated eight times.
        while (filled < 8) {
            const int take = std::min(bits, 8 - filled);
            out = (out << take) | (v >> (bits - take));
            filled += take;
        }
        return static_cast<uint8_t>(out);
    }
};

bool ContiguousMask(uint32_t m) {
    if (m == 0)
        return true;
    // Moved down to bit 0, an unbroken run plus one shares no bits with itself: 0x1F & 0x20 is 0,
    // while 0x5 & 0x6 is 4 and is refused. A full 32-bit mask wraps to 0 and passes.
    const uint32_t shifted = m >> std::countr_zero(m);
    return (shifted & (shifted + 1)) == 0;
}

std::string LowerExtension(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // plain char can hold for non-ASCII names.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

// Rows are delivered top first whatever their order in the file. When indexed is given and filled,
// the returned bitmap stays empty and the caller must use the indices; otherwise the pixels are in
// the bitmap.
std::optional<DecodedBmp> DecodeBmp(std::span<const uint8_t> b, IndexedPixels* indexed) {
    constexpr std::size_t kFileHeader = 14;
    // These 26 bytes cover the file header and the smallest info header, so the fixed reads for a
    // core bitmap need no further check.
    if (b.size() < kFileHeader + 12 || b[0] != 'B' || b[1] != 'M')
        return std::nullopt;
    const uint32_t offBits = U32(b, 10);
    const uint32_t headerSize = U32(b, kFileHeader);
    // Compares against what is left after the file header instead of adding to headerSize, so a
    // huge value can't wrap around.
    if (headerSize < 12 || headerSize > b.size() - kFileHeader)
        return std::nullopt;
    const bool core = headerSize == 12;
    // Sizes between 13 and 39 fit neither layout; from 40 up, the fields read below are all
    // present.
    if (!core && headerSize < 40)
        return std::nullopt;

    // 64 bits wide so that the most negative 32-bit height can be negated without overflow.
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    uint32_t imageSize = 0;
    if (core) {
        width = U16(b, kFileHeader + 4);
        height = U16(b, kFileHeader + 6);  // unsigned: core bitmaps are bottom-up
        bitCount = U16(b, kFileHeader + 10);
    } else {
        width = I32(b, kFileHeader + 4);
        height = I32(b, kFileHeader + 8);
        bitCount = U16(b, kFileHeader + 14);
        compression = U32(b, kFileHeader + 16);
        imageSize = U32(b, kFileHeader + 20);
        colorsUsed = U32(b, kFileHeader + 32);
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    // Checked before anything is allocated, and it makes the later casts of both sides to int
    // harmless for values within the limit.
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
        return std::nullopt;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32) {
        return std::nullopt;
    }

    constexpr uint32_t kRgb = 0;
    constexpr uint32_t kRle8 = 1;
    constexpr uint32_t kRle4 = 2;
    constexpr uint32_t kBitFields = 3;
    constexpr uint32_t kAlphaBitFields = 6;
    // First byte behind the headers, where the palette starts; separate masks push it further on.
    std::size_t afterHeader = kFileHeader + headerSize;
    Channel red, green, blue;
    if (compression == kBitFields || compression == kAlphaBitFields) {
        if (bitCount != 16 && bitCount != 32)
            return std::nullopt;
        // Byte 54 holds the masks in both layouts: directly behind a 40-byte header, or inside a
        // longer one. A fourth, alpha mask after a 40-byte header is skipped but not used.
        std::size_t maskAt = kFileHeader + 40;
        if (headerSize == 40) {
            // Masks follow the 40-byte header.
            const std::size_t count = compression == kAlphaBitFields ? 4 : 3;
            if (b.size() < afterHeader + count * 4)
                return std::nullopt;
            afterHeader += count * 4;
        }
        if (b.size() < maskAt + 12)
            return std::nullopt;
        const uint32_t rm = U32(b, maskAt), gm = U32(b, maskAt + 4), bm = U32(b, maskAt + 8);
        if (!ContiguousMask(rm) || !ContiguousMask(gm) || !ContiguousMask(bm)) {
            return std::nullopt;
        }
        red = Channel(rm);
        green = Channel(gm);
        blue = Channel(bm);
    } else if (compression == kRgb) {
        // Without explicit masks, 16-bit pixels have five bits per colour and 32-bit pixels eight;
        // the top bit or byte left over is ignored.
        if (bitCount == 16) {
            red = Channel(0x7C00);
            green = Channel(0x03E0);
            blue = Channel(0x001F);
        } else if (bitCount == 32) {
            red = Channel(0x00FF0000);
            green = Channel(0x0000FF00);
            blue = Channel(0x000000FF);
        }
    } else if (compression == kRle8 || compression == kRle4) {
        // Run-length bitmaps are bottom-up only, 8 or 4 bits as the compression names.
        if (topDown || bitCount != (compression == kRle8 ? 8u : 4u))
            return std::nullopt;
    } else {
        return std::nullopt;  // embedded JPEG/PNG streams are not skin bitmaps
    }

    // Palette.
    std::vector<TColorRef> palette;
    if (bitCount <= 8) {
        const std::size_t entrySize = core ? 3 : 4;
        std::size_t count = std::size_t{1} << bitCount;
        if (!core && colorsUsed != 0 && colorsUsed < count)
            count = colorsUsed;
        // A palette that runs into the pixel data or off the file is cut to what fits.
        std::size_t limit = b.size();
        // With a 40-byte header the palette starts at 54; if the pixels start at 70, only (70 -
        // 54) / 4 = 4 entries are taken, whatever the header claims.
        if (offBits >= afterHeader && offBits < limit)
            limit = offBits;
        const std::size_t fits = limit > afterHeader ? (limit - afterHeader) / entrySize : 0;
        count = std::min(count, fits);
        palette.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = afterHeader + i * entrySize;
            // Entries are stored blue first, and the fourth byte of the longer form is skipped.
            palette.push_back(MakeRgb(b[at + 2], b[at + 1], b[at]));
        }
    }

    if (compression == kRle8 || compression == kRle4) {
        // Unlike the uncompressed case below, a stream starting exactly at the end of the data is
        // refused, so at least one byte reaches the decoder.
        if (offBits < afterHeader || offBits >= b.size())
            return std::nullopt;
        std::size_t streamSize = b.size() - offBits;
        // The header's size can only shorten the stream; zero or a value too large means the rest
        // of the data is used.
        if (imageSize != 0 && imageSize < streamSize)
            streamSize = imageSize;
        const int w = static_cast<int>(width);
        const int h = static_cast<int>(height);
        std::vector<uint8_t> indices =
            DecodeRle(b.subspan(offBits, streamSize), w, h, static_cast<int>(bitCount));
        DecodedBmp out;
        out.bitCount = static_cast<int>(bitCount);
        // Run-length data is handed over as indices for 4 bits as well as 8, while uncompressed
        // data is only for 8 bits.
        if (indexed != nullptr) {
            *indexed = IndexedPixels{w, h, {}, std::move(indices)};
            std::copy(palette.begin(), palette.end(), indexed->palette.begin());
            return out;
        }
        out.bitmap = Bitmap24(w, h);
        for (int y = 0; y < h; ++y) {
            uint8_t* dst = out.bitmap.Row(y);
            const uint8_t* src = indices.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x, dst += 3) {
                // An index beyond the shortened palette becomes 0, black, instead of reading past
                // its end.
                const TColorRef c = src[x] < palette.size() ? palette[src[x]] : 0;
                dst[0] = static_cast<uint8_t>(BlueOf(c));
                dst[1] = static_cast<uint8_t>(GreenOf(c));
                dst[2] = static_cast<uint8_t>(RedOf(c));
            }
        }
        return out;
    }

    // Rows in the file are padded to 32 bits: 5 pixels of 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 gives 16 bytes. 64-bit arithmetic keeps the products from wrapping.
    const uint64_t stride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
    const uint64_t need = stride * static_cast<uint64_t>(height);
    // All pixel rows must be present; a truncated file is refused as a whole. The offset is tested
    // first so that the subtraction can't go below zero.
    if (offBits < afterHeader || offBits > b.size() || need > b.size() - offBits) {
        return std::nullopt;
    }

    if (indexed != nullptr && bitCount == 8) {
        const int w = static_cast<int>(width);
        const int h = static_cast<int>(height);
        *indexed = IndexedPixels{w, h, {}, {}};
        // Fills only the entries the file has; those after them keep the value they got when
        // indexed was reset.
        std::copy(palette.begin(), palette.end(), indexed->palette.begin());
        indexed->indices.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) {
            // Bottom-up files store the last row first: with a height of 10, row 0 comes from file
            // row 9.
            const int fileRow = topDown ? y : h - 1 - y;
            std::memcpy(indexed->indices.data() + static_cast<std::size_t>(y) * w,
                        b.data() + offBits + static_cast<uint64_t>(fileRow) * stride,
                        static_cast<std::size_t>(w));
        }
        DecodedBmp out;
        out.bitCount = 8;
        return out;
    }

    DecodedBmp out;
    out.bitCount = static_cast<int>(bitCount);
    // The bit counts are set only for 16- and 32-bit pixels; for palette and 24-bit files they are
    // 0, since no masks were assigned.
    out.redBits = red.bits;
    out.greenBits = green.bits;
    out.blueBits = blue.bits;
    out.bitmap = Bitmap24(static_cast<int>(width), static_cast<int>(height));
    const int w = static_cast<int>(width);
    for (int y = 0; y < height; ++y) {
        const int fileRow = topDown ? y : static_cast<int>(height) - 1 - y;
        const uint8_t* src = b.data() + offBits + static_cast<uint64_t>(fileRow) * stride;
        uint8_t* dst = out.bitmap.Row(y);
        if (bitCount == 24) {
            // Same byte order as ours: blue, green, red.
            std::memcpy(dst, src, static_cast<std::size_t>(w) * 3);
            continue;
        }
        for (int x = 0; x < w; ++x, dst += 3) {
            TColorRef c = 0;
            switch (bitCount) {
                case 1:
                case 4:
                case 8: {
                    const int perByte = 8 / static_cast<int>(bitCount);
                    const uint8_t byte = src[x / perByte];
                    // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 and x = 3
                    // share byte 1, with shifts of 4 and 0.
                    const int shift = 8 - static_cast<int>(bitCount) * (x % perByte + 1);
                    const unsigned index = (byte >> shift) & ((1u << bitCount) - 1);
                    c = index < palette.size() ? palette[index] : 0;
                    break;
                }
                case 16: {
                    const uint32_t p = static_cast<uint32_t>(src[x * 2]) |
                                       (static_cast<uint32_t>(src[x * 2 + 1]) << 8);
                    c = MakeRgb(red.Expand(p), green.Expand(p), blue.Expand(p));
                    break;
                }
                case 24:
                    c = MakeRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
                    break;
                case 32: {
                    const uint32_t p = static_cast<uint32_t>(src[x * 4]) |
                                       (static_cast<uint32_t>(src[x * 4 + 1]) << 8) |
                                       (static_cast<uint32_t>(src[x * 4 + 2]) << 16) |
                                       (static_cast<uint32_t>(src[x * 4 + 3]) << 24);
                    c = MakeRgb(red.Expand(p), green.Expand(p), blue.Expand(p));
                    break;
                }
            }
            dst[0] = static_cast<uint8_t>(BlueOf(c));
            dst[1] = static_cast<uint8_t>(GreenOf(c));
            dst[2] = static_cast<uint8_t>(RedOf(c));
        }
    }
    return out;
}

std::optional<Bitmap24> LoadSkinBitmap(const std::filesystem::path& path, int maxWidth,
                                       int maxHeight) {
    // A name without an extension is refused before the disk is touched, because the extension
    // selects the decoder.
    if (path.empty() || !path.has_filename() || path.extension().empty())
        return std::nullopt;
    std::error_code ec;
    // The error_code form reports a missing or unreadable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    const auto bytes = plat::ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;

    std::optional<Bitmap24> result;
    const std::string ext = LowerExtension(path);
    if (ext == ".jpg" || ext == ".jpeg") {
        // Wraps the loaded bytes without copying them, so bytes must outlive the buffer and the
        // reader.
        QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                                  static_cast<qsizetype>(bytes->size()));
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setQuality(0);  // speed over quality
        const QSize size = reader.size();
        // Applies the side limit before the pixels are decoded; if the reader can't tell the size
        // in advance, decoding is tried anyway.
        if (size.isValid() && (size.width() > kMaxBitmapSide || size.height() > kMaxBitmapSide)) {
            return std::nullopt;
        }
        const QImage image = reader.read();
        if (!image.isNull())
            result = Bitmap24::FromImage(image);
    } else {
        // Any extension other than the two JPEG ones is treated as BMP, and the content must then
        // pass DecodeBmp.
        auto decoded = DecodeBmp(*bytes);
        if (decoded)
            result = std::move(decoded->bitmap);
    }
    if (!result || result->IsEmpty())
        return std::nullopt;
    // The limits cut off the right and bottom parts; the image is not scaled.
    result->CutTo(maxWidth, maxHeight);
    return result;
}

std::optional<PageLook> LoadSkinLook(const std::filesystem::path& path, int maxWidth,
                                     int maxHeight) {
    const std::string ext = LowerExtension(path);
    // JPEG files have no palette indices, and unusable names are left for LoadSkinBitmap to
    // refuse.
    if (ext != ".jpg" && ext != ".jpeg" && path.has_filename() && !path.extension().empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            return std::nullopt;
        const auto bytes = plat::ReadWholeFile(path);
        if (!bytes)
            return std::nullopt;
        IndexedPixels indexed;
        const auto decoded = DecodeBmp(*bytes, &indexed);
        if (!decoded)
            return std::nullopt;
        // Empty indices mean a valid BMP of a kind that gives none, such as 24-bit; control then
        // falls through and the file is read again below.
        if (!indexed.indices.empty()) {
            const int w = (maxWidth > 0 && maxWidth < indexed.width) ? maxWidth : indexed.width;
            const int h =
                (maxHeight > 0 && maxHeight < indexed.height) ? maxHeight : indexed.height;
            if (w != indexed.width || h != indexed.height) {
                // Index rows have no padding, so cutting the width changes the row length: rows
                // are read at the old width and packed at the new one, which width must then
                // follow.
                std::vector<uint8_t> cut(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
                for (int y = 0; y < h; ++y) {
                    std::memcpy(
                        cut.data() + static_cast<std::size_t>(y) * w,
                        indexed.indices.data() + static_cast<std::size_t>(y) * indexed.width,
                        static_cast<std::size_t>(w));
                }
                indexed.indices = std::move(cut);
                indexed.width = w;
                indexed.height = h;
            }
            PageLook look(std::move(indexed));
            look.SetSource(path, maxWidth, maxHeight);
            return look;
        }
    }
    auto full = LoadSkinBitmap(path, maxWidth, maxHeight);
    if (!full)
        return std::nullopt;
    // Reached with full-colour pixels, already cut to the limits. The source is recorded with the
    // same path and limits as in the indexed case.
    PageLook look(std::move(*full));
    look.SetSource(path, maxWidth, maxHeight);
    return look;
}
