/*
 * Turns images into BMP and ICO files by building the whole file in a byte vector and writing it
 * in one go. SaveBmp first tries an exact palette, codes the rows as runs and keeps them if they
 * come out smaller than plain rows; with too many colours, or in plain mode, it hands over to
 * SaveBmp24. SaveIco uses the same info header for each of its images but no file header. Pixel
 * rows are stored bottom-up throughout, and multi-byte fields go through the Put helpers.
 */
#include "tools/skingen/image_io.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>

namespace skingen {
namespace {

// Low byte first, whatever the byte order of the host; bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// BITMAPINFOHEADER; icons give twice the height (colour rows then mask rows).
void PutInfoHeader(std::vector<uint8_t>& b, int w, int h, int bits, uint32_t imageBytes,
                   uint32_t compression = 0, uint32_t colors = 0) {
    // The header states its own size, so the nine 32-bit and two 16-bit fields here must add up to
    // 40 bytes.
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(bits));
    Put32(b, compression);  // BI_RGB, BI_RLE8
    Put32(b, imageBytes);
    // The unit is pixels per metre: 96 / 0.0254 = 3779.5, rounded up.
    Put32(b, 3780);  // 96 dpi
    Put32(b, 3780);
    Put32(b, colors);
    Put32(b, 0);
}

// Writes 14 bytes; with the 40 of the info header that gives the 54 used for pixel offsets below.
void PutFileHeader(std::vector<uint8_t>& b, uint32_t fileSize, uint32_t pixelOffset) {
    b.push_back('B');
    b.push_back('M');
    Put32(b, fileSize);
    Put32(b, 0);
    Put32(b, pixelOffset);
}

// One row of palette indices as BI_RLE8: runs of three or more equal pixels as
// (count, index), everything between them in absolute runs (padded to 16 bits).
void EncodeRle8Row(const uint8_t* row, int w, std::vector<uint8_t>& out) {
    // Length of the run of equal pixels starting at x, capped at 255 because the count has to fit
    // in one byte.
    auto runAt = [&](int x) {
        int n = 1;
        while (x + n < w && n < 255 && row[x + n] == row[x])
            ++n;
        return n;
    };
    int x = 0;
    while (x < w) {
        const int run = runAt(x);
        // With one or two pixels left an absolute run is impossible, so they go out as runs even
        // when they are shorter than three.
        if (run >= 3 || w - x < 3) {
            out.push_back(static_cast<uint8_t>(run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        int end = x;
        // The run at x is known to be shorter than three, so this advances at least once and the
        // outer loop cannot stall.
        while (end < w && end - x < 255 && runAt(end) < 3)
            ++end;
        const int n = end - x;
        // After a zero byte the counts 0, 1 and 2 are escape codes (end of line, end of bitmap,
        // delta), so one or two pixels are written as runs of one. The row 5 6 7 7 7 becomes 01 05
        // 01 06 03 07.
        if (n < 3) {
            for (int k = 0; k < n; ++k) {
                out.push_back(1);
                out.push_back(row[x + k]);
            }
        } else {
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), row + x, row + end);
            if (n & 1)
                out.push_back(0);
        }
        x = end;
    }
}

// The picture as 8-bit palette indices, or false when it has more than 256 colours.
bool Palettize(const QImage& img, std::vector<QRgb>& palette, std::vector<uint8_t>& indices) {
    std::map<QRgb, uint8_t> index;
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Alpha is forced to opaque so that pixels differing in that byte alone count as one
            // colour; the lookup further down must use the same mask.
            const QRgb c = row[x] | 0xFF000000u;
            if (index.count(c) == 0) {
                // Tested before the insert, so exactly 256 colours still pass and the 257th ends
                // the attempt.
                if (index.size() == 256)
                    return false;
                index.emplace(c, 0);
            }
        }
    }
    palette.clear();
    // Numbers are given out after collecting, in the key order of the map, so the palette depends
    // on which colours occur and not on where.
    for (auto& [c, i] : index) {
        i = static_cast<uint8_t>(palette.size());
        palette.push_back(c);
    }
    indices.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            indices[static_cast<std::size_t>(y) * w + x] = index[row[x] | 0xFF000000u];
    }
    return true;
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A failed open leaves the stream in its failed state; the write then does nothing and the
    // result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

bool SaveBmp24(const QImage& source, const std::string& path) {
    QImage img = source.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets a stride
    // of 16.
    const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t imageBytes = stride * static_cast<uint32_t>(h);
    std::vector<uint8_t> b;
    b.reserve(54 + imageBytes);
    PutFileHeader(b, 54 + imageBytes, 54);
    PutInfoHeader(b, w, h, 24, imageBytes);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            b.push_back(static_cast<uint8_t>(qBlue(row[x])));
            b.push_back(static_cast<uint8_t>(qGreen(row[x])));
            b.push_back(static_cast<uint8_t>(qRed(row[x])));
        }
        for (uint32_t pad = static_cast<uint32_t>(w) * 3; pad < stride; ++pad)
            b.push_back(0);
    }
    return WriteAll(path, b);
}

namespace {
// Shared by the whole process and read by SaveBmp alone, so it has to be set before the first
// SaveBmp call it should affect.
bool plainBitmaps = false;
}

void SetPlainBitmaps(bool plain) {
    plainBitmaps = plain;
}

bool SaveBmp(const QImage& source, const std::string& path) {
    if (plainBitmaps)
        return SaveBmp24(source, path);
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    std::vector<QRgb> palette;
    std::vector<uint8_t> indices;
    if (!Palettize(img, palette, indices))
        return SaveBmp24(img, path);
    const int w = img.width(), h = img.height();
    std::vector<uint8_t> pixels;
    for (int y = h - 1; y >= 0; --y) {
        EncodeRle8Row(indices.data() + static_cast<std::size_t>(y) * w, w, pixels);
        pixels.push_back(0);
        pixels.push_back(y == 0 ? 1 : 0);  // end of bitmap after the top row, else of line
    }
    uint32_t compression = 1;  // BI_RLE8
    const uint32_t stride = (static_cast<uint32_t>(w) + 3) & ~3u;
    // A tie goes to the plain form: one row of four equal pixels takes 2 bytes as a run and 2 for
    // the end marker, which equals its stride of 4.
    if (pixels.size() >= stride * static_cast<std::size_t>(h)) {
        compression = 0;  // plain 8-bit rows are smaller for busy pictures
        pixels.clear();
        for (int y = h - 1; y >= 0; --y) {
            const uint8_t* row = indices.data() + static_cast<std::size_t>(y) * w;
            pixels.insert(pixels.end(), row, row + w);
            pixels.resize(pixels.size() + (stride - static_cast<uint32_t>(w)), 0);
        }
    }
    // Four bytes per palette entry follow the headers, so 10 colours put the pixels at 94.
    const uint32_t offset = 54 + 4 * static_cast<uint32_t>(palette.size());
    const auto imageBytes = static_cast<uint32_t>(pixels.size());
    std::vector<uint8_t> b;
    b.reserve(offset + imageBytes);
    PutFileHeader(b, offset + imageBytes, offset);
    // The colour count is given because zero would announce a full table of 256 entries and shift
    // where a reader expects the pixels.
    PutInfoHeader(b, w, h, 8, imageBytes, compression, static_cast<uint32_t>(palette.size()));
    for (QRgb c : palette) {
        b.push_back(static_cast<uint8_t>(qBlue(c)));
        b.push_back(static_cast<uint8_t>(qGreen(c)));
        b.push_back(static_cast<uint8_t>(qRed(c)));
        b.push_back(0);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return WriteAll(path, b);
}

// The images are encoded first because the directory in front of them needs their byte sizes.
// Directory and data must then follow the same order, or the offsets would point at the wrong
// image.
bool SaveIco(const std::vector<QImage>& sizes, const std::string& path) {
    std::vector<std::vector<uint8_t>> entries;
    for (const QImage& s : sizes) {
        // Icon pixels carry straight alpha, so premultiplied input has to be converted before its
        // channels are copied.
        QImage img = s.convertToFormat(QImage::Format_ARGB32);
        const int w = img.width(), h = img.height();
        // One bit per pixel, padded to 32 bits: both 33 and 48 pixels take 8 bytes a row.
        const uint32_t maskStride = ((static_cast<uint32_t>(w) + 31) / 32) * 4;
        const uint32_t bytes =
            static_cast<uint32_t>(w * h * 4) + maskStride * static_cast<uint32_t>(h);
        std::vector<uint8_t> e;
        PutInfoHeader(e, w, h * 2, 32, bytes);
        for (int y = h - 1; y >= 0; --y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                e.push_back(static_cast<uint8_t>(qBlue(row[x])));
                e.push_back(static_cast<uint8_t>(qGreen(row[x])));
                e.push_back(static_cast<uint8_t>(qRed(row[x])));
                e.push_back(static_cast<uint8_t>(qAlpha(row[x])));
            }
        }
        for (int y = h - 1; y >= 0; --y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            std::vector<uint8_t> mask(maskStride, 0);
            for (int x = 0; x < w; ++x) {
                // A set bit marks a transparent pixel, and the leftmost pixel is the high bit: x =
                // 10 sets 0x20 in byte 1.
                if (qAlpha(row[x]) < 128)
                    mask[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
            e.insert(e.end(), mask.begin(), mask.end());
        }
        entries.push_back(std::move(e));
    }
    std::vector<uint8_t> b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(entries.size()));
    // The first image follows the 6-byte header and 16 bytes per directory entry; with three
    // images that is 54.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int w = sizes[i].width(), h = sizes[i].height();
        // The size field is a single byte in which zero stands for 256.
        b.push_back(static_cast<uint8_t>(w >= 256 ? 0 : w));
        b.push_back(static_cast<uint8_t>(h >= 256 ? 0 : h));
        b.push_back(0);
        b.push_back(0);
        Put16(b, 1);
        Put16(b, 32);
        Put32(b, static_cast<uint32_t>(entries[i].size()));
        Put32(b, offset);
        offset += static_cast<uint32_t>(entries[i].size());
    }
    for (const auto& e : entries)
        b.insert(b.end(), e.begin(), e.end());
    return WriteAll(path, b);
}

}  // namespace skingen
