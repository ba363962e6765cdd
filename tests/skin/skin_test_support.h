#pragma once
// Fixtures for the skin tests: a tiny BMP writer for every depth, and
// skin folders written into a temporary directory.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "skin/skin.h"
#include "tests/support/test_app.h"

struct BmpLayout {
    int width = 1;
    int height = 1;
    int depth = 24;  // 1, 4, 8, 16, 24, 32
    bool topDown = false;
    bool bitfields565 = false;       // 16 bits: 5-6-5 with bit fields instead of 5-5-5
    std::vector<TColorRef> palette;  // depths <= 8
};

// pixel(x, y) gives a COLORREF for 16/24/32 bits, a palette index for <= 8 bits.
std::vector<uint8_t> MakeBmp(const BmpLayout& layout,
                             const std::function<uint32_t(int, int)>& pixel);
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void WriteFile(const std::filesystem::path& path, const std::string& text);
// A 24-bit bitmap of one colour.
void WriteSolidBmp(const std::filesystem::path& path, int w, int h, TColorRef color);

// A skin folder with one page: state bitmaps of solid, distinct colours (Normal 0x101010,
// Over 0x202020, Down 0x303030, Disable 0x404040, Hide 0x505050) and the given lines.
class SkinFolder {
public:
    static constexpr TColorRef kNormal = 0x101010, kOver = 0x202020, kDown = 0x303030,
                               kDisable = 0x404040, kHide = 0x505050;
    explicit SkinFolder(int w = 200, int h = 100);
    std::filesystem::path Path() const { return dir_.path().toStdString(); }
    // Writes "page.ini" with the SCREEN section (states named when present) and lines.
    void WritePage(const std::vector<std::string>& controlLines,
                   const std::string& extraScreen = "", bool withHideAndDisable = true);
    TSkin* Load(TSkinClickEvent onClick = {}, QWidget* owner = nullptr);

    int width;
    int height;

private:
    QTemporaryDir dir_;
};

#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/ui/posted_message.h"
#include "platform/widgets/balloon_hint.h"

struct PageDeleter {
    void operator()(TSkin* p) const { DestroySkinPage(p); }
};
using PagePtr = std::unique_ptr<TSkin, PageDeleter>;

// Main window stand-in: provides the balloon and records posted messages.
class FakeHost : public HostWindow, public plat::MessageReceiver {
public:
    FakeHost() : app_(TestApp()), balloon() { SetHostWindow(this); }
    ~FakeHost() override { SetHostWindow(nullptr); }
    plat::MessageReceiver* MessageTarget() override { return this; }
    QRect Bounds() const override { return {}; }
    bool IsVisible() const override { return true; }
    QString MainFontName() const override { return {}; }
    int MainFontCharset() const override { return 1; }
    void BusyLockChanged(bool) override {}
    void CloseSkinPopups() override {}
    plat::BalloonHint* BalloonHint() override { return &balloon; }
    bool WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        messages.push_back({message, wParam, lParam});
        return true;
    }
    struct Message {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };

private:
    ScopedProcessState state_;
    QApplication* app_;  // created before the balloon widget

public:
    plat::BalloonHint balloon;
    std::vector<Message> messages;
};

// Press and release at a point of an active window.
inline void ClickAt(TSkin* page, int x, int y) {
    HandleMouse(page, x, y, false, true);
    HandleMouse(page, x, y, true, true);
    HandleMouse(page, x, y, false, true);
}
