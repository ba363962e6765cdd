// The generator writes each bitmap in its smallest exact form; the program must see the
// same pixels as in the plain 24-bit rendering of the same pages.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <set>

#include "platform/system/atomic_file.h"
#include "skin/bitmap_loader.h"

namespace fs = std::filesystem;

namespace {

std::set<fs::path> Bitmaps(const fs::path& root) {
    std::set<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file() && e.path().extension() == ".bmp")
            out.insert(fs::relative(e.path(), root));
    }
    return out;
}

std::optional<DecodedBmp> Decode(const fs::path& p) {
    const auto bytes = plat::ReadWholeFile(p);
    return bytes ? DecodeBmp(*bytes) : std::nullopt;
}

int Colours(const Bitmap24& b) {
    std::set<TColorRef> seen;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            seen.insert(b.Pixel(x, y));
    return static_cast<int>(seen.size());
}

TEST(CompactSkinBitmaps, DecodeToThePixelsOfThe24BitRendering) {
    QTemporaryDir reference;
    ASSERT_TRUE(reference.isValid());
    QProcess gen;
    gen.setProcessChannelMode(QProcess::ForwardedChannels);
    gen.start(QStringLiteral(HARROW_BIN_DIR "/skingen"),
              {"--data", reference.path(), "--names", HARROW_SKIN_NAMES, "--logo", HARROW_LOGO_SVG,
               "--bitmaps", "24"});
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0);

    const fs::path compact = fs::path(HARROW_BUILD_DATA_DIR) / "skins";
    const fs::path plain = fs::path(reference.path().toStdString()) / "skins";
    const auto names = Bitmaps(compact);
    ASSERT_EQ(names, Bitmaps(plain));
    ASSERT_FALSE(names.empty());
    for (const fs::path& name : names) {
        const auto small = Decode(compact / name);
        const auto whole = Decode(plain / name);
        ASSERT_TRUE(small && whole) << name;
        ASSERT_EQ(whole->bitCount, 24) << name;
        EXPECT_TRUE(small->bitmap == whole->bitmap) << name << ": pixels differ";
        if (Colours(whole->bitmap) <= 256) {
            EXPECT_EQ(small->bitCount, 8) << name << " fits a palette";
        }
    }
}

}  // namespace
