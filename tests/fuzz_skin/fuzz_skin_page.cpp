// Any bytes as a skin page's INI file, in a folder of a few fixed pictures (a 24-bit and
// an 8-bit page, a JPEG state, a mask, an arrow), built into a page on an offscreen
// window as the program builds its pages, then used: every control is captioned,
// pointed at, pressed and released, disabled and checked. The page must keep its
// controls inside its picture and never read or draw outside its bitmaps.
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "host/process_state.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "tests/skin/skin_test_support.h"
#include "tests/support/test_app.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

BmpLayout Layout(int depth) {
    BmpLayout layout;
    layout.width = kWidth;
    layout.height = kHeight;
    layout.depth = depth;
    return layout;
}

void WritePictures(const QTemporaryDir& d) {
    if (!d.isValid())
        std::abort();
    const std::filesystem::path p = d.path().toStdString();
    const auto gradient = [](int x, int y) {
        return static_cast<uint32_t>(MakeRgb(x * 4, y * 5, (x + y) * 2));
    };
    WriteFile(p / "normal.bmp", MakeBmp(Layout(24), gradient));
    WriteSolidBmp(p / "over.bmp", kWidth, kHeight, 0x202020);
    BmpLayout indexed = Layout(8);
    for (int i = 0; i < 16; ++i)
        indexed.palette.push_back(MakeRgb(i * 16, 255 - i * 16, i * 8));
    WriteFile(p / "indexed.bmp", MakeBmp(indexed, [](int x, int y) { return (x + y) % 16; }));
    BmpLayout mask = Layout(1);
    mask.palette = {0x000000, 0xFFFFFF};
    WriteFile(p / "mask.bmp", MakeBmp(mask, [](int x, int y) { return (x * y) % 3 == 0; }));
    WriteSolidBmp(p / "small.bmp", 8, 6, 0x303030);
    WriteSolidBmp(p / "scroll_arrow_up.bmp", 9, 7, 0x404040);
    QImage jpeg(kWidth, kHeight, QImage::Format_RGB32);
    jpeg.fill(QColor(90, 120, 30));
    if (!jpeg.save(d.filePath(QStringLiteral("down.jpg")), "JPEG"))
        std::abort();
}

// The pictures the INI may name, written once; the folder goes at exit.
const QTemporaryDir& Folder() {
    static const QTemporaryDir dir;
    static const bool written = (WritePictures(dir), true);
    (void)written;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestApp();
    const std::filesystem::path folder = Folder().path().toStdString();
    {
        std::ofstream out(folder / "page.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ScopedProcessState state;
    QWidget owner;
    owner.resize(kWidth, kHeight);
    int clicks = 0;
    TSkin* page = CreateSkinPageOwnImage(
        folder, QStringLiteral("page.ini"), &owner,
        [&clicks](TSkin*, TSkinButton* control) {
            if (control == nullptr)
                std::abort();
            ++clicks;
        },
        0, 0, kWidth, kHeight);
    if (page == nullptr)
        return 0;
    const int w = page->Normal->Width();
    const int h = page->Normal->Height();
    if (w < 1 || h < 1 || w > kWidth || h > kHeight || page->Work().Width() != w ||
        page->Work().Height() != h)
        std::abort();
    for (const auto& c : page->Controls) {
        if (c->Rect.right > w - 1 || c->Rect.bottom > h - 1)
            std::abort();
    }
    std::vector<QString> names;
    for (const auto& c : page->Controls)
        names.push_back(c->Name);
    for (const QString& name : names) {
        const TSkinButton* c = FindControl(page, name);
        if (c == nullptr)
            std::abort();
        const int x = c->Rect.left + c->Rect.Width() / 2;
        const int y = c->Rect.top + c->Rect.Height() / 2;
        SetCaptionUniform(page, name, QStringLiteral("Caption %1").arg(name), 1, 9, 0xFFFFFF, 0,
                          false, true, false, SkinRect{});
        HandleMouse(page, x, y, false, true);
        HandleMouse(page, x, y, true, true);
        HandleMouse(page, x, y, false, true);
        SetChecked(page, name, true);
        SetControlEnabled(page, name, false);
        Repaint(page, name, true);
        SetControlEnabled(page, name, true);
    }
    MouseLeave(page);
    Flush(page, true);
    DestroySkinPage(page);
    return 0;
}
