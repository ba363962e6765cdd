/*
 * Builds the files that the skin tests load. MakeBmp assembles a BMP in memory, header, colour
 * masks, palette and rows in that order, asking a callback for each pixel; WriteFile puts bytes or
 * text on disk and creates the folder when needed. SkinFolder uses both to lay out a small page
 * with one solid picture per state, and Load opens that page through CreateSkinPage. WritePage has
 * to come before Load, since it writes the page file.
 */
#include "skin_test_support.h"

#include <fstream>

namespace {
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 255);
    b.push_back((v >> 8) & 255);
}
// BMP numbers are little-endian, so the low half goes first: 0x12345678 is stored as 78 56 34 12.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
}  // namespace

std::vector<uint8_t> MakeBmp(const BmpLayout& s, const std::function<uint32_t(int, int)>& pixel) {
    const bool fields = s.depth == 16 && s.bitfields565;
    const uint32_t paletteSize = s.depth <= 8 ? static_cast<uint32_t>(s.palette.size()) * 4 : 0;
    // Pixel data starts after the 14-byte file header, the 40-byte info header, three optional
    // masks and the palette. The palette is counted only up to 8 bits but written below whenever
    // present, so leave it empty for deeper bitmaps.
    const uint32_t headerEnd = 14 + 40 + (fields ? 12 : 0) + paletteSize;
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits need 9 bytes, and (72 + 31)
    // / 32 * 4 gives 12.
    const uint32_t stride = ((s.width * s.depth + 31) / 32) * 4;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, headerEnd + stride * s.height);
    Put32(b, 0);
    Put32(b, headerEnd);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(s.width));
    // A negative height marks a bitmap whose first stored row is the top one.
    Put32(b, static_cast<uint32_t>(s.topDown ? -s.height : s.height));
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(s.depth));
    Put32(b, fields ? 3 : 0);
    Put32(b, stride * s.height);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, static_cast<uint32_t>(s.palette.size()));
    Put32(b, 0);
    if (fields) {
        Put32(b, 0xF800);
        Put32(b, 0x07E0);
        Put32(b, 0x001F);
    }
    for (TColorRef c : s.palette) {
        b.push_back(BlueOf(c));
        b.push_back(GreenOf(c));
        b.push_back(RedOf(c));
        b.push_back(0);
    }
    for (int row = 0; row < s.height; ++row) {
        // The callback always gets y counted from the top; in a bottom-up file of height 4, stored
        // row 0 is y = 3.
        const int y = s.topDown ? row : s.height - 1 - row;
        std::vector<uint8_t> line(stride, 0);
        for (int x = 0; x < s.width; ++x) {
            const uint32_t v = pixel(x, y);
            switch (s.depth) {
                case 1:
                    // The leftmost pixel is the highest bit of its byte, so x = 0 sets bit 7.
                    line[x / 8] |= (v & 1) << (7 - x % 8);
                    break;
                case 4:
                    // Two pixels share a byte, the even x in the upper half.
                    line[x / 2] |= (v & 15) << (x % 2 ? 0 : 4);
                    break;
                case 8:
                    line[x] = v & 255;
                    break;
                case 16: {
                    uint32_t p = 0;
                    if (fields) {
                        // Green keeps six bits here and five below: 0x202020 becomes 0x2104 in
                        // this form and 0x1084 in the other.
                        p = ((RedOf(v) >> 3) << 11) | ((GreenOf(v) >> 2) << 5) | (BlueOf(v) >> 3);
                    } else {
                        p = ((RedOf(v) >> 3) << 10) | ((GreenOf(v) >> 3) << 5) | (BlueOf(v) >> 3);
                    }
                    line[x * 2] = p & 255;
                    line[x * 2 + 1] = p >> 8;
                    break;
                }
                case 24:
                    line[x * 3] = BlueOf(v);
                    line[x * 3 + 1] = GreenOf(v);
                    line[x * 3 + 2] = RedOf(v);
                    break;
                case 32:
                    line[x * 4] = BlueOf(v);
                    line[x * 4 + 1] = GreenOf(v);
                    line[x * 4 + 2] = RedOf(v);
                    line[x * 4 + 3] = 0xFF;
                    break;
            }
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    f << text;
}

void WriteSolidBmp(const std::filesystem::path& path, int w, int h, TColorRef color) {
    BmpLayout s;
    s.width = w;
    s.height = h;
    WriteFile(path, MakeBmp(s, [color](int, int) { return color; }));
}

SkinFolder::SkinFolder(int w, int h) : width(w), height(h) {
    TestApp();
}

void SkinFolder::WritePage(const std::vector<std::string>& lines, const std::string& extraScreen,
                           bool withHideAndDisable) {
    const auto dir = Path();
    WriteSolidBmp(dir / "n.bmp", width, height, kNormal);
    WriteSolidBmp(dir / "o.bmp", width, height, kOver);
    WriteSolidBmp(dir / "d.bmp", width, height, kDown);
    WriteSolidBmp(dir / "x.bmp", width, height, kDisable);
    WriteSolidBmp(dir / "h.bmp", width, height, kHide);
    std::string ini = "[SCREEN]\nNormal=n.bmp\nOver=o.bmp\nDown=d.bmp\n";
    // The two pictures are on disk either way; without these keys the page just does not name
    // them.
    if (withHideAndDisable)
        ini += "Disable=x.bmp\nHide=h.bmp\n";
    // Goes in before the next section header so that its keys still belong to SCREEN. The text
    // must end with a newline, or the header would join its last line.
    ini += extraScreen;
    ini += "[BUTTONPOS]\n";
    int i = 0;
    for (const auto& l : lines)
        ini += "B" + std::to_string(i++) + "=" + l + "\n";
    WriteFile(dir / "page.ini", ini);
}

// The caller owns the returned page; holding it in a PagePtr destroys it through DestroySkinPage.
TSkin* SkinFolder::Load(TSkinClickEvent onClick, QWidget* owner) {
    return CreateSkinPage(Path(), "page.ini", owner, nullptr, std::move(onClick), 0, 0, 0, 0);
}
