#include "tools/skingen/image_io.h"

#include <cstdint>
#include <fstream>

namespace skingen {
namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// BITMAPINFOHEADER; icons give twice the height (colour rows then mask rows).
void PutInfoHeader(std::vector<uint8_t>& b, int w, int h, int bits, uint32_t imageBytes) {
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h));
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(bits));
    Put32(b, 0);  // BI_RGB
    Put32(b, imageBytes);
    Put32(b, 3780);  // 96 dpi
    Put32(b, 3780);
    Put32(b, 0);
    Put32(b, 0);
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

bool SaveBmp24(const QImage& source, const std::string& path) {
    QImage img = source.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t imageBytes = stride * static_cast<uint32_t>(h);
    std::vector<uint8_t> b;
    b.reserve(54 + imageBytes);
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + imageBytes);
    Put32(b, 0);
    Put32(b, 54);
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

bool SaveIco(const std::vector<QImage>& sizes, const std::string& path) {
    std::vector<std::vector<uint8_t>> entries;
    for (const QImage& s : sizes) {
        QImage img = s.convertToFormat(QImage::Format_ARGB32);
        const int w = img.width(), h = img.height();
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
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int w = sizes[i].width(), h = sizes[i].height();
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
