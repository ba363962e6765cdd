#pragma once
// Key capture for the recorder and the key-capture box: while on, key events of our own
// windows are turned into the hook events the key tables expect (set-1 scan code below
// 256 with the extended and injected flags, virtual key, time) and handed to a handler,
// which may swallow them. The focused window grabs the keyboard meanwhile, so the keys
// do not reach other programs.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace plat {

constexpr uint32_t kHookExtended = 0x01;
constexpr uint32_t kHookInjected = 0x10;
constexpr uint32_t kHookKeyUp = 0x80;

struct HookKeyEvent {
    uint32_t virtualKey = 0;  // not known on Linux: the scan code always is
    uint32_t scanCode = 0;
    uint32_t flags = 0;
    uint32_t time = 0;  // the event's time stamp in ms (TickCount() when it has none)
};

struct Set1Scan {
    uint32_t scanCode = 0;
    uint32_t flags = 0;  // kHookExtended, kHookInjected
};
// The PC set-1 scan code of a Linux input-event key code, as the keyboard hook reports
// that key (multimedia keys extended and injected); nullopt for keys it has no code for.
std::optional<Set1Scan> Set1FromEvdev(uint32_t evdevCode);

// Returns true to swallow the key.
using HookHandler = std::function<bool(const HookKeyEvent&)>;

class KeyboardCapture : public QObject {
public:
    explicit KeyboardCapture(HookHandler handler);
    ~KeyboardCapture() override;
    // Starts watching key events and grabs the keyboard for the active window (again,
    // when another of our windows becomes active).
    void Start();
    void Stop();
    bool Active() const { return active_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GrabActiveWindow();
    HookHandler handler_;
    bool active_ = false;
    QPointer<QWidget> grabbed_;
};

}  // namespace plat
