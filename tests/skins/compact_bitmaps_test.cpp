// The generator writes each bitmap in its smallest exact form; the program must see the
// same pixels as in the plain 24-bit rendering of the same pages.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "platform/system/atomic_file.h"
#include "skin/bitmap_loader.h"
#include "skin/skin.h"

namespace fs = std::filesystem;

namespace {

// Paths are relative to the root, so the sets from two different folders can be compared directly.
std::set<fs::path> Bitmaps(const fs::path& root) {
    std::set<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file() && e.path().extension() == ".bmp")
            out.insert(fs::relative(e.path(), root));
    }
    return out;
}

// Gives no value both when the file cannot be read and when it cannot be decoded.
std::optional<DecodedBmp> Decode(const fs::path& p) {
    const auto bytes = plat::ReadWholeFile(p);
    return bytes ? DecodeBmp(*bytes) : std::nullopt;
}

// Counts distinct colours, which decides below whether a picture fits a palette of 256 entries.
int Colours(const Bitmap24& b) {
    std::set<TColorRef> seen;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            seen.insert(b.Pixel(x, y));
    return static_cast<int>(seen.size());
}

// The same skins rendered with every bitmap at 24 bits, made once for the suite.
class CompactSkins : public ::testing::Test {
protected:
    // Runs the generator once, as rendering all skins again for each test would be slow. Only a
    // finish within 60 seconds with exit code 0 counts as success; the result is kept in
    // generated_ for SetUp to check.
    static void SetUpTestSuite() {
        reference_ = new QTemporaryDir;
        QProcess gen;
        gen.setProcessChannelMode(QProcess::ForwardedChannels);
        gen.start(QStringLiteral(HARROW_BIN_DIR "/skingen"),
                  {"--data", reference_->path(), "--names", HARROW_SKIN_NAMES, "--logo",
                   HARROW_LOGO_SVG, "--bitmaps", "24"});
        generated_ = gen.waitForFinished(60000) && gen.exitCode() == 0;
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir also removes the rendered files, so no test may use Plain()
        // after this.
        delete reference_;
        reference_ = nullptr;
    }
    // A fatal failure here skips the test body, so no test compares against a half-written
    // reference.
    void SetUp() override { ASSERT_TRUE(generated_) << "skingen --bitmaps 24 failed"; }

    const fs::path compact = fs::path(HARROW_BUILD_DATA_DIR) / "skins";
    static fs::path Plain() { return fs::path(reference_->path().toStdString()) / "skins"; }

    static inline QTemporaryDir* reference_ = nullptr;
    static inline bool generated_ = false;
};

TEST_F(CompactSkins, DecodeToThePixelsOfThe24BitRendering) {
    const fs::path plain = Plain();
    const auto names = Bitmaps(compact);
    // A bitmap present on one side only stops the test here, before the pixels are compared.
    ASSERT_EQ(names, Bitmaps(plain));
    // Two empty folders would be equal and the loop would then check nothing.
    ASSERT_FALSE(names.empty());
    for (const fs::path& name : names) {
        const auto small = Decode(compact / name);
        const auto whole = Decode(plain / name);
        ASSERT_TRUE(small && whole) << name;
        // Makes sure that the reference really is the plain form and not another compact one.
        ASSERT_EQ(whole->bitCount, 24) << name;
        EXPECT_TRUE(small->bitmap == whole->bitmap) << name << ": pixels differ";
        // Equal pixels are not enough: a picture of 256 colours or fewer must also be stored at 8
        // bits.
        if (Colours(whole->bitmap) <= 256) {
            EXPECT_EQ(small->bitCount, 8) << name << " fits a palette";
        }
    }
}

// State pictures held as palette indices draw exactly what whole 24-bit pictures draw
// (pages without a window: only the work bitmaps are compared).
TEST_F(CompactSkins, EveryControlStateDrawsAsFromWholeBitmaps) {
    using Step = std::function<void(TSkin*, TSkinButton*)>;
    // The order matters, because a step starts from what the one before it left: "pressed" keeps
    // the hover, "checked" clears both flags, "disabled" clears the check, and "restored" undoes
    // the hiding and disabling before the next control. Steps that set fields directly call
    // Repaint themselves, since a plain assignment draws nothing.
    const std::pair<const char*, Step> steps[] = {
        {"hovered",
         [](TSkin* p, TSkinButton* c) {
             c->HitArea.Hovered = true;
             Repaint(p, c->Name, false);
         }},
        {"pressed",
         [](TSkin* p, TSkinButton* c) {
             c->HitArea.Pressed = true;
             Repaint(p, c->Name, false);
         }},
        {"checked",
         [](TSkin* p, TSkinButton* c) {
             c->HitArea.Pressed = c->HitArea.Hovered = false;
             c->Checked = true;
             Repaint(p, c->Name, false);
         }},
        {"disabled",
         [](TSkin* p, TSkinButton* c) {
             c->Checked = false;
             SetControlEnabled(p, c->Name, false);
         }},
        {"hidden", [](TSkin* p, TSkinButton* c) { SetControlVisible(p, c->Name, false); }},
        {"restored",
         [](TSkin* p, TSkinButton* c) {
             SetControlVisible(p, c->Name, true);
             SetControlEnabled(p, c->Name, true);
         }},
    };
    for (const char* ini : {"K8/skin_dpi.ini", "K8/skin_backlight.ini", "skin_main.ini"}) {
        SCOPED_TRACE(ini);
        // Both pages come from the same ini name and differ only in the folder, so a difference in
        // drawing can come only from the bitmaps.
        TSkin* small = CreateSkinPageOwnImage(compact, ini, nullptr, {}, 0, 0, 0, 0);
        TSkin* whole = CreateSkinPageOwnImage(Plain(), ini, nullptr, {}, 0, 0, 0, 0);
        ASSERT_TRUE(small && whole);
        // Confirms that the two pages hold their pictures in different forms; otherwise the
        // comparison would set like against like.
        ASSERT_TRUE(small->Over && small->Over->IsIndexed());
        ASSERT_FALSE(whole->Over->IsIndexed());
        // Controls are paired by index below, so both lists must have the same length.
        ASSERT_EQ(small->Controls.size(), whole->Controls.size());
        for (std::size_t i = 0; i < small->Controls.size(); ++i) {
            for (const auto& [what, step] : steps) {
                step(small, small->Controls[i].get());
                step(whole, whole->Controls[i].get());
                // Compares the whole work bitmap after each step, so drawing outside the control's
                // own area is found too. The page keeps the effects of earlier controls, which
                // makes the first failing step the one to look at.
                ASSERT_TRUE(small->Work() == whole->Work())
                    << small->Controls[i]->Name.toStdString() << " " << what;
            }
        }
        // The pages are held by plain pointers and have to be destroyed by hand before the next
        // ini is loaded.
        DestroySkinPage(small);
        DestroySkinPage(whole);
    }
}

}  // namespace
