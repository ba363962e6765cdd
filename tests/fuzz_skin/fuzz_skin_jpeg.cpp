// Any bytes as a JPEG picture of a skin folder, loaded as a page loads its pictures: a
// header that claims more than the loader's largest side is refused before decoding,
// and a picture that loads has a size within that bound and within the cut asked for.
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "skin/bitmap_loader.h"
#include "tests/support/test_core_app.h"

namespace {

constexpr int kCutWidth = 640;
constexpr int kCutHeight = 480;

// One folder for the whole run, removed at exit.
const QTemporaryDir& Folder() {
    static const QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestCoreApp();  // the JPEG decoder is a plugin, found through the application
    const QString path = Folder().filePath(QStringLiteral("picture.jpg"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        if (size > 0 && file.write(reinterpret_cast<const char*>(data),
                                   static_cast<qint64>(size)) != static_cast<qint64>(size))
            std::abort();
    }
    const auto full = LoadSkinBitmap(path.toStdString());
    if (full) {
        if (full->IsEmpty() || full->Width() > kMaxBitmapSide || full->Height() > kMaxBitmapSide)
            std::abort();
        volatile TColorRef sink = full->Pixel(full->Width() - 1, full->Height() - 1);
        (void)sink;
    }
    // The same picture cut to a page's size: never larger, and the same top-left pixels.
    const auto cut = LoadSkinBitmap(path.toStdString(), kCutWidth, kCutHeight);
    if (cut.has_value() != full.has_value())
        std::abort();
    if (cut) {
        if (cut->Width() > kCutWidth || cut->Height() > kCutHeight ||
            cut->Width() != std::min(full->Width(), kCutWidth) ||
            cut->Height() != std::min(full->Height(), kCutHeight) ||
            cut->Pixel(cut->Width() - 1, cut->Height() - 1) !=
                full->Pixel(cut->Width() - 1, cut->Height() - 1))
            std::abort();
    }
    return 0;
}
