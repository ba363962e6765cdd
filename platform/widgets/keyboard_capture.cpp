#include "platform/widgets/keyboard_capture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <array>

#include "platform/ui/event_pump.h"

namespace plat {
namespace {

constexpr uint32_t kE0 = kHookExtended;
constexpr uint32_t kMedia = kHookExtended | kHookInjected;

struct EvdevRow {
    uint16_t evdev;
    uint8_t scan;
    uint8_t flags;
};

// Codes from <linux/input-event-codes.h> whose set-1 form is not the code itself (codes
// 1..88 are the set-1 scan codes, apart from the rows below). Extended keys carry E0;
// multimedia keys arrive as the hook reports them from a multimedia keyboard.
constexpr EvdevRow kEvdevRows[] = {
    {54, 0x36, kE0},      // right Shift: the hook reports it extended
    {69, 0x45, kE0},      // NumLock
    {89, 0x73, 0},        // RO
    {92, 0x79, 0},        // Henkan (Convert)
    {93, 0x70, 0},        // Katakana/Hiragana
    {94, 0x7B, 0},        // Muhenkan (NonConvert)
    {96, 0x1C, kE0},      // keypad Enter
    {97, 0x1D, kE0},      // right Ctrl
    {98, 0x35, kE0},      // keypad /
    {99, 0x37, kE0},      // PrintScreen (SysRq)
    {100, 0x38, kE0},     // right Alt
    {102, 0x47, kE0},     // Home
    {103, 0x48, kE0},     // Up
    {104, 0x49, kE0},     // PageUp
    {105, 0x4B, kE0},     // Left
    {106, 0x4D, kE0},     // Right
    {107, 0x4F, kE0},     // End
    {108, 0x50, kE0},     // Down
    {109, 0x51, kE0},     // PageDown
    {110, 0x52, kE0},     // Insert
    {111, 0x53, kE0},     // Delete
    {113, 0x20, kMedia},  // Mute
    {114, 0x2E, kMedia},  // Volume down
    {115, 0x30, kMedia},  // Volume up
    {119, 0x45, 0},       // Pause
    {122, 0xF2, kE0},     // Hangul
    {123, 0xF1, kE0},     // Hanja
    {124, 0x7D, 0},       // Yen
    {125, 0x5B, kE0},     // left Meta (Win)
    {126, 0x5C, kE0},     // right Meta
    {127, 0x5D, kE0},     // Compose (Menu)
    {128, 0x68, kMedia},  // www Stop
    {140, 0x21, kMedia},  // Calculator
    {155, 0x6C, kMedia},  // Mail
    {156, 0x66, kMedia},  // Bookmarks (www Favorites)
    {157, 0x6B, kMedia},  // Computer
    {158, 0x6A, kMedia},  // www Back
    {159, 0x69, kMedia},  // www Forward
    {163, 0x19, kMedia},  // Next track
    {164, 0x22, kMedia},  // Play/Pause
    {165, 0x10, kMedia},  // Previous track
    {166, 0x24, kMedia},  // Stop
    {171, 0x6D, kMedia},  // Config (media select)
    {172, 0x32, kMedia},  // www Home
    {173, 0x67, kMedia},  // www Refresh
    {183, 0x64, 0},       // F13 .. F23 follow
    {184, 0x65, 0},      {185, 0x66, 0}, {186, 0x67, 0}, {187, 0x68, 0},
    {188, 0x69, 0},      {189, 0x6A, 0}, {190, 0x6B, 0}, {191, 0x6C, 0},
    {192, 0x6D, 0},      {193, 0x6E, 0}, {194, 0x76, 0},  // F24
    {217, 0x65, kMedia},                                  // www Search
    {226, 0x6D, kMedia},                                  // Media
};

}  // namespace

std::optional<Set1Scan> Set1FromEvdev(uint32_t evdevCode) {
    for (const EvdevRow& row : kEvdevRows) {
        if (row.evdev == evdevCode)
            return Set1Scan{row.scan, row.flags};
    }
    // 84 is unused and 85 (Zenkaku/Hankaku) has no set-1 code of its own here.
    if (evdevCode >= 1 && evdevCode <= 88 && evdevCode != 84 && evdevCode != 85)
        return Set1Scan{evdevCode, 0};
    return std::nullopt;
}

KeyboardCapture::KeyboardCapture(HookHandler handler) : handler_(std::move(handler)) {}

KeyboardCapture::~KeyboardCapture() {
    Stop();
}

void KeyboardCapture::Start() {
    if (active_)
        return;
    active_ = true;
    qApp->installEventFilter(this);
    GrabActiveWindow();
}

void KeyboardCapture::Stop() {
    if (!active_)
        return;
    active_ = false;
    qApp->removeEventFilter(this);
    if (grabbed_ && grabbed_->windowHandle())
        grabbed_->windowHandle()->setKeyboardGrabEnabled(false);
    grabbed_ = nullptr;
}

void KeyboardCapture::GrabActiveWindow() {
    QWidget* window = QApplication::activeWindow();
    if (window == nullptr || window == grabbed_)
        return;
    if (grabbed_ && grabbed_->windowHandle())
        grabbed_->windowHandle()->setKeyboardGrabEnabled(false);
    grabbed_ = window;
    // The platform grab of the window alone: keys still go to its focused widget.
    if (QWindow* handle = window->windowHandle())
        handle->setKeyboardGrabEnabled(true);
}

bool KeyboardCapture::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            if (watched->isWidgetType())
                GrabActiveWindow();
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            break;
        default:
            return false;
    }
    // A key reaches the window first and is then forwarded to the focused widget: it
    // is looked at once, on the window, so a swallowed key reaches no widget.
    if (!watched->isWindowType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The native scan code is the xkb keycode: the evdev code + 8 (X11 and Wayland).
    const uint32_t native = key->nativeScanCode();
    const std::optional<Set1Scan> scan = native >= 8 ? Set1FromEvdev(native - 8) : std::nullopt;
    if (!scan)
        return false;
    HookKeyEvent hook;
    hook.scanCode = scan->scanCode;
    hook.flags = scan->flags | (event->type() == QEvent::KeyRelease ? kHookKeyUp : 0);
    // The event's own time keeps recorded delays exact whatever the loop was doing;
    // synthetic events carry none.
    hook.time = key->timestamp() != 0 ? static_cast<uint32_t>(key->timestamp()) : TickCount();
    return handler_ && handler_(hook);
}

}  // namespace plat
