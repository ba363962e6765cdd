// Skin page costs on a page of 960 x 600 with five state bitmaps and 60 captioned
// controls: loading, a full repaint, one hover step (one control redrawn and flushed) and
// a surface update, against a plain QImage copy of the whole page as the floor.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace {

constexpr int kW = 960;
constexpr int kH = 600;

// Writes an uncompressed 24-bit bitmap by hand. Rows are padded to a multiple of 4 bytes; 960 * 3
// = 2880 already is one, so the file has 54 + 2880 * 600 = 1,728,054 bytes.
void WriteBmp(const std::filesystem::path& path, uint8_t shade) {
    const int stride = (kW * 3 + 3) & ~3;
    std::vector<uint8_t> b(54 + static_cast<std::size_t>(stride) * kH, 0);
    // BMP fields are little-endian, so the lowest byte goes first whatever the host's byte order.
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    // Pixels start right after the 14-byte file header and the 40-byte info header. Fields not set
    // here stay zero from the vector's fill, which includes "no compression".
    put32(10, 54);
    put32(14, 40);
    put32(18, kW);
    put32(22, kH);
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = b.data() + 54 + static_cast<std::size_t>(y) * stride + x * 3;
            // The bytes are blue, green, red. The low four bits of x and y add a pattern that
            // repeats every 16 pixels, so the page is not one flat colour.
            p[0] = static_cast<uint8_t>(shade + (x & 15));
            p[1] = static_cast<uint8_t>(shade + (y & 15));
            p[2] = shade;
        }
    }
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Gives the mean over all rounds, not a median, so one slow round shifts the figure. rounds must
// not be 0. 50 rounds in 10 ms, for example, give 200 us.
template <typename F>
double MicrosPer(int rounds, F&& f) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i)
        f(i);
    return static_cast<double>(t.nsecsElapsed()) / 1000.0 / rounds;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    const char* states[] = {"n", "o", "d", "x", "h"};
    // The shades run 40, 70, 100, 130, 160; with up to 15 added by the pattern they still fit in a
    // byte.
    for (int i = 0; i < 5; ++i)
        WriteBmp(root / (std::string(states[i]) + ".bmp"), 40 + 30 * i);
    std::string ini =
        "[SCREEN]\nNormal=n.bmp\nOver=o.bmp\nDown=d.bmp\nDisable=x.bmp\nHide=h.bmp\n"
        "[BUTTONPOS]\n";
    for (int i = 0; i < 60; ++i) {
        // Six columns by ten rows. Control 7 lands at x 165, y 68; the last one, 59, at 785,532,
        // ends at 935,582, inside the page.
        const int x = 10 + (i % 6) * 155;
        const int y = 10 + (i / 6) * 58;
        ini += "C" + std::to_string(i) + "=C" + std::to_string(i) + ", " + std::to_string(x) + "," +
               std::to_string(y) + ",150,50\n";
    }
    std::ofstream(root / "page.ini") << ini;

    QWidget owner;
    TSkin* page = nullptr;
    // Each round after the first also pays for destroying the previous page. The page of the last
    // round stays alive for the measurements below.
    const double loadUs = MicrosPer(20, [&](int) {
        if (page != nullptr)
            DestroySkinPage(page);
        page = CreateSkinPageOwnImage(root, "page.ini", &owner, {}, 0, 0, 0, 0);
    });
    if (page == nullptr) {
        std::fprintf(stderr, "page did not load\n");
        return 1;
    }
    for (int i = 0; i < 60; ++i) {
        SetCaptionUniform(page, "C" + QString::number(i), "Caption " + QString::number(i), 0, 9,
                          0xE0E0E0, 0, false, false, false, {});
    }

    const double repaintUs = MicrosPer(50, [&](int) { Repaint(page, QString(), false); });
    // Hover moves between two controls: two controls change, one flush of their rectangles.
    const double hoverUs = MicrosPer(2000, [&](int i) {
        // x 20 lies in control 0 (10 to 160) and x 180 in control 1 (165 to 315), both in the top
        // row, so each call leaves one control and enters the other.
        const int x = (i & 1) ? 20 : 180;
        HandleMouse(page, x, 20, false, true);
    });
    Bitmap24 copy;
    const double bitmapCopyUs = MicrosPer(200, [&](int) { copy = page->Work(); });
    QImage floorSrc(kW, kH, QImage::Format_RGB32);
    floorSrc.fill(Qt::gray);
    QImage floorDst;
    const double floorUs = MicrosPer(200, [&](int) {
        // copy() already duplicates all the pixels, 960 * 600 * 4 = 2,304,000 bytes, and the
        // result is unshared, so detach() has nothing left to copy.
        floorDst = floorSrc.copy();
        floorDst.detach();
    });

    std::printf("skin page %dx%d, 5 state bitmaps, 60 captioned controls\n", kW, kH);
    std::printf("  load page:                 %9.1f us\n", loadUs);
    std::printf("  full repaint + flush:      %9.1f us\n", repaintUs);
    std::printf("  hover step (2 controls):   %9.1f us\n", hoverUs);
    std::printf("  work bitmap copy:          %9.1f us\n", bitmapCopyUs);
    std::printf("  floor: QImage page copy:   %9.1f us\n", floorUs);
    std::printf("  hover step / floor:        %9.2f\n", hoverUs / floorUs);
    std::printf("  full repaint / floor:      %9.2f\n", repaintUs / floorUs);
    DestroySkinPage(page);
    return 0;
}
