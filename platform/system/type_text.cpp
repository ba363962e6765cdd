#include "platform/system/type_text.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "platform/system/text_keysyms.h"
#include "platform/system/uinput_keyboard.h"
#include "platform/ui/event_pump.h"

// X11 last: its macros (None, Bool, KeyPress) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace plat {

bool FakeTextTyper::TypeText(const QString& text) {
    if (!allowed_) {
        std::fprintf(stderr, "FakeTextTyper: TypeText(\"%s\") without AllowTyping()\n",
                     text.toUtf8().constData());
        std::abort();
    }
    // Recorded whatever the prepared answer is, so a test can also check a text that was refused.
    typed_.push_back(text);
    return answer_;
}

namespace {

// After the last text the borrowed keycodes get their empty mapping back, unless another
// text comes first and can use them.
constexpr int kRestoreDelayMs = 200;
// How long the focused window may take to answer that it has read the keys so far.
constexpr uint32_t kAnswerTimeoutMs = 3000;
// A window that cannot be asked: the keys are given this long before their keycodes
// are used for other symbols.
constexpr uint32_t kUnaskedReadMs = 100;

std::optional<KeySym> KeysymOf(char32_t cp) {
    if (const auto control = ControlKeysym(cp))
        return static_cast<KeySym>(*control);
    if (IsUntypedControl(cp))
        return std::nullopt;
    if (cp < 0x100)
        return static_cast<KeySym>(cp);
    return static_cast<KeySym>(0x01000000u | cp);
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

class X11TextTyper {
public:
    explicit X11TextTyper(TextTyper::LogFn log) : log_(std::move(log)) {
        restoreTimer_.setSingleShot(true);
        QObject::connect(&restoreTimer_, &QTimer::timeout, &context_, [this] { Restore(); });
    }
    ~X11TextTyper() {
        Restore();
        if (keymap_ != nullptr)
            XFree(keymap_);
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }

    // The parent of `w`, 0 when the server cannot say (the window is gone).
    Window ParentOf(Window w) {
        Window rootOut = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(display_, w, &rootOut, &parent, &children, &n) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        return parent;
    }

    // Whether an X client's window has the keyboard focus; says nothing when there is no
    // server. A compositor that is also the X window manager parks the X focus on a window
    // of its own while a Wayland window has it: a window that neither it nor its parents
    // mark as a client's (WM_STATE, WM_PROTOCOLS) is no target.
    bool FocusIsX11Window() {
        if (!Connect(/*quiet=*/true))
            return false;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        const Window root = DefaultRootWindow(display_);
        if (focus == None || focus == PointerRoot || focus == root)
            return false;
        const Atom marks[] = {XInternAtom(display_, "WM_STATE", False), wmProtocols_};
        auto* previous = XSetErrorHandler(IgnoreErrors);
        bool client = false;
        for (Window w = focus; w != 0 && w != root && !client;) {
            int count = 0;
            Atom* names = XListProperties(display_, w, &count);
            for (int i = 0; i < count && !client; ++i)
                client = names[i] == marks[0] || names[i] == marks[1];
            if (names != nullptr)
                XFree(names);
            w = ParentOf(w);
        }
        XSync(display_, False);
        XSetErrorHandler(previous);
        return client;
    }

    bool TypeText(const QString& text) {
        if (!Connect(/*quiet=*/false))
            return false;
        int revert = 0;
        focus_ = 0;
        XGetInputFocus(display_, &focus_, &revert);
        if (focus_ == None) {
            Log(QStringLiteral("[TypeText] no window has the keyboard focus"));
            return false;
        }
        // In a Wayland session the X server sees its own clients only; without an X window
        // in focus the keys would go to no one.
        if ((focus_ == PointerRoot || focus_ == DefaultRootWindow(display_)) &&
            !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            Log(
                QStringLiteral("[TypeText] the focused window is a Wayland window; the "
                               "desktop does not let programs type into it"));
            return false;
        }
        return TypeNow(text);
    }

private:
    struct Key {
        KeySym sym = 0;
        KeyCode code = 0;  // the keymap's own key; 0 for a symbol on a borrowed keycode
        bool shift = false;
    };

    bool TypeNow(const QString& text) {
        restoreTimer_.stop();
        LoadKeymap();
        const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
        std::vector<Key> keys;
        for (char32_t cp : TextCodePoints(text)) {
            if (const auto sym = KeysymOf(cp)) {
                Key k{*sym, 0, false};
                FindOnKeymap(*sym, shift, &k.code, &k.shift);
                keys.push_back(k);
            }
        }
        // Caps Lock would turn the case of every letter; it is lifted while typing. The
        // clients see the key events and the lock change in the order they were made.
        XkbStateRec state{};
        const bool capsLocked = XkbGetState(display_, XkbUseCoreKbd, &state) == Success &&
                                (state.locked_mods & LockMask) != 0;
        if (capsLocked)
            XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, 0);
        bool complete = true;
        bool answered = true;
        // In batches whose foreign symbols all fit on the spare keycodes at once: a
        // keycode gets another symbol only after the focused window has read every key
        // typed with the old one.
        std::size_t i = 0;
        while (i < keys.size() && answered) {
            std::set<KeySym> batch;
            std::size_t end = i;
            for (; end < keys.size(); ++end) {
                const Key& k = keys[end];
                if (k.code != 0 || batch.contains(k.sym))
                    continue;
                if (batch.size() == spare_.size())
                    break;
                batch.insert(k.sym);
            }
            if (end == i) {
                // No spare keycode at all: the foreign symbol cannot be typed.
                complete = false;
                ++i;
                continue;
            }
            answered = Borrow(batch);
            if (!answered)
                break;
            for (; i < end; ++i)
                TypeKey(keys[i], shift);
        }
        if (capsLocked)
            XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, LockMask);
        XSync(display_, False);
        // The mapping stays until the window has read the last keys that use it.
        if (answered && unread_)
            answered = AwaitRead();
        if (!borrowed_.empty())
            restoreTimer_.start(kRestoreDelayMs);
        if (!answered) {
            Log(QStringLiteral("[TypeText] the focused window did not take the keys within "
                               "%1 ms; %2 of %3 characters were typed")
                    .arg(kAnswerTimeoutMs)
                    .arg(i)
                    .arg(keys.size()));
            return false;
        }
        if (!complete)
            Log(QStringLiteral("[TypeText] some characters could not be typed"));
        return complete;
    }

    void Log(const QString& line) const {
        if (log_)
            log_(line);
    }

    bool Connect(bool quiet) {
        if (display_ != nullptr)
            return true;
        const QByteArray name = qgetenv("DISPLAY");
        if (name.isEmpty()) {
            if (quiet) {
            } else if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
                Log(
                    QStringLiteral("[TypeText] Wayland session without an X server: the "
                                   "desktop does not let programs type into other windows"));
            } else {
                Log(QStringLiteral("[TypeText] no display: cannot type text"));
            }
            return false;
        }
        display_ = XOpenDisplay(name.constData());
        if (display_ == nullptr) {
            if (!quiet)
                Log(QStringLiteral("[TypeText] cannot open display %1")
                        .arg(QString::fromUtf8(name)));
            return false;
        }
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            if (!quiet)
                Log(QStringLiteral("[TypeText] the X server has no XTEST extension"));
            XCloseDisplay(display_);
            display_ = nullptr;
            return false;
        }
        XDisplayKeycodes(display_, &minKeycode_, &maxKeycode_);
        wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
        netWmPing_ = XInternAtom(display_, "_NET_WM_PING", False);
        return true;
    }

    void LoadKeymap() {
        if (keymap_ != nullptr)
            XFree(keymap_);
        keymap_ = XGetKeyboardMapping(display_, static_cast<KeyCode>(minKeycode_),
                                      maxKeycode_ - minKeycode_ + 1, &symsPerCode_);
        spare_.clear();
        if (keymap_ == nullptr)
            return;
        for (int code = maxKeycode_; code >= minKeycode_; --code) {
            if (borrowed_.count(code) != 0) {
                spare_.push_back(code);
                continue;
            }
            const KeySym* syms = SymsOf(code);
            bool empty = true;
            for (int i = 0; i < symsPerCode_; ++i)
                empty = empty && syms[i] == NoSymbol;
            if (empty)
                spare_.push_back(code);
        }
        symOnSpare_.clear();
        for (const auto& [code, sym] : borrowed_)
            symOnSpare_[sym] = code;
    }

    // One flat array holds symsPerCode_ entries per keycode: with a lowest keycode of 8 and 7
    // entries, keycode 38 starts at index 210. Needs keymap_ to be loaded.
    const KeySym* SymsOf(int code) const {
        return keymap_ + static_cast<std::ptrdiff_t>(code - minKeycode_) * symsPerCode_;
    }

    // The keymap's own key for the symbol: level 0, or level 1 with Shift.
    bool FindOnKeymap(KeySym sym, KeyCode shift, KeyCode* code, bool* withShift) const {
        const KeyCode kc = XKeysymToKeycode(display_, sym);
        if (kc == 0 || keymap_ == nullptr || borrowed_.count(kc) != 0)
            return false;
        const KeySym* syms = SymsOf(kc);
        if (syms[0] == sym) {
            *code = kc;
            *withShift = false;
            return true;
        }
        if (symsPerCode_ > 1 && syms[1] == sym && shift != 0) {
            *code = kc;
            *withShift = true;
            return true;
        }
        // Symbols on higher levels, such as those behind AltGr, count as not found and go through
        // a spare keycode.
        return false;
    }

    // Puts every symbol of the batch on a spare keycode at once. Symbols already there
    // keep theirs; the others take free keycodes first, then those whose symbol the batch
    // does not use, which wait until the window has read the keys typed with them.
    bool Borrow(const std::set<KeySym>& batch) {
        std::vector<KeySym> missing;
        for (KeySym sym : batch)
            if (!symOnSpare_.contains(sym))
                missing.push_back(sym);
        if (missing.empty())
            return true;
        std::vector<int> codes;
        for (int code : spare_)
            if (!borrowed_.contains(code))
                codes.push_back(code);
        bool reuse = false;
        for (int code : spare_) {
            if (codes.size() >= missing.size())
                break;
            auto it = borrowed_.find(code);
            if (it != borrowed_.end() && !batch.contains(it->second)) {
                codes.push_back(code);
                reuse = true;
            }
        }
        if (reuse && unread_ && !AwaitRead())
            return false;
        for (std::size_t k = 0; k < missing.size(); ++k) {
            const int code = codes[k];
            if (auto old = borrowed_.find(code); old != borrowed_.end())
                symOnSpare_.erase(old->second);
            // Every level carries the symbol, so Shift or Caps Lock cannot change it.
            std::vector<KeySym> syms(static_cast<std::size_t>(symsPerCode_), missing[k]);
            XChangeKeyboardMapping(display_, code, symsPerCode_, syms.data(), 1);
            borrowed_[code] = missing[k];
            symOnSpare_[missing[k]] = code;
        }
        return true;
    }

    void TypeKey(const Key& k, KeyCode shift) {
        KeyCode code = k.code;
        if (code == 0) {
            code = static_cast<KeyCode>(symOnSpare_.at(k.sym));
            unread_ = true;
        }
        if (k.shift)
            XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (k.shift)
            XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    }

    // The focused window's top level when it answers _NET_WM_PING; 0 when it cannot be
    // asked. A client that answers has handled every event sent to it before the ping,
    // the keys among them, with the keymap of their time.
    Window PingableClient() {
        const Window root = DefaultRootWindow(display_);
        auto* previous = XSetErrorHandler(IgnoreErrors);
        Window found = 0;
        for (Window w = focus_; w != 0 && w != root && w != PointerRoot;) {
            Atom* protocols = nullptr;
            int count = 0;
            if (XGetWMProtocols(display_, w, &protocols, &count) != 0) {
                for (int i = 0; i < count && found == 0; ++i)
                    found = protocols[i] == netWmPing_ ? w : 0;
                XFree(protocols);
                break;
            }
            w = ParentOf(w);
        }
        XSync(display_, False);
        XSetErrorHandler(previous);
        return found;
    }

    // Returns once the focused window has read the keys typed so far: the server has
    // them (a round trip), and the window has answered a ping sent after them. False
    // when it did not answer in time.
    bool AwaitRead() {
        XSync(display_, False);
        unread_ = false;
        const Window client = PingableClient();
        if (client == 0) {
            WaitUntil([] { return false; }, kUnaskedReadMs);
            return true;
        }
        const Window root = DefaultRootWindow(display_);
        // The answer goes to the root window, for its structure or its substructure
        // listeners as the toolkit picks.
        XSelectInput(display_, root, StructureNotifyMask | SubstructureNotifyMask);
        const long serial = ++pingSerial_;
        XEvent ping{};
        ping.xclient.type = ClientMessage;
        ping.xclient.window = client;
        ping.xclient.message_type = wmProtocols_;
        ping.xclient.format = 32;
        ping.xclient.data.l[0] = static_cast<long>(netWmPing_);
        ping.xclient.data.l[1] = serial;
        ping.xclient.data.l[2] = static_cast<long>(client);
        auto* previous = XSetErrorHandler(IgnoreErrors);
        // A window that goes away (the text closed it) has nothing more to read: gone
        // already, or its DestroyNotify comes.
        XSelectInput(display_, client, StructureNotifyMask);
        XWindowAttributes attributes{};
        const bool exists = XGetWindowAttributes(display_, client, &attributes) != 0;
        if (exists)
            XSendEvent(display_, client, False, NoEventMask, &ping);
        XSync(display_, False);
        XSetErrorHandler(previous);
        QSocketNotifier readable(ConnectionNumber(display_), QSocketNotifier::Read);
        bool pong = !exists;
        const bool answered = WaitUntil(
            [&] {
                while (!pong && XPending(display_) > 0) {
                    XEvent e;
                    XNextEvent(display_, &e);
                    pong = (e.type == ClientMessage && e.xclient.message_type == wmProtocols_ &&
                            static_cast<Atom>(e.xclient.data.l[0]) == netWmPing_ &&
                            e.xclient.data.l[1] == serial) ||
                           (e.type == DestroyNotify && e.xdestroywindow.window == client);
                }
                return pong;
            },
            kAnswerTimeoutMs);
        previous = XSetErrorHandler(IgnoreErrors);
        XSelectInput(display_, client, NoEventMask);
        XSelectInput(display_, root, NoEventMask);
        XSync(display_, False);
        XSetErrorHandler(previous);
        while (XPending(display_) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
        }
        return answered;
    }

    // Empties every level again, so the next LoadKeymap finds these codes unused.
    void Restore() {
        restoreTimer_.stop();
        if (display_ == nullptr || borrowed_.empty())
            return;
        std::vector<KeySym> none(static_cast<std::size_t>(symsPerCode_), NoSymbol);
        for (const auto& [code, sym] : borrowed_)
            XChangeKeyboardMapping(display_, code, symsPerCode_, none.data(), 1);
        borrowed_.clear();
        symOnSpare_.clear();
        // Nothing here waits for a reply, so the requests have to be pushed out explicitly.
        XFlush(display_);
    }

    TextTyper::LogFn log_;
    Display* display_ = nullptr;
    int minKeycode_ = 8;
    int maxKeycode_ = 255;
    int symsPerCode_ = 1;
    Atom wmProtocols_ = 0;
    Atom netWmPing_ = 0;
    long pingSerial_ = 0;
    Window focus_ = 0;
    KeySym* keymap_ = nullptr;
    std::vector<int> spare_;
    std::map<int, KeySym> borrowed_;
    std::map<KeySym, int> symOnSpare_;
    bool unread_ = false;  // keys on borrowed keycodes typed since the window last answered
    QObject context_;
    QTimer restoreTimer_;
};

bool WaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

// X11 through XTest, which types any character; in a Wayland session, unless an X
// window of its X server has the focus, a virtual keyboard of the session's layout.
class SessionTextTyper final : public TextTyper {
public:
    explicit SessionTextTyper(LogFn log) : log_(std::move(log)), x11_(log_) {}

    bool TypeText(const QString& text) override {
        if (typing_) {
            // A button pressed while an earlier text is being typed: typed after it.
            pending_.push_back(text);
            return true;
        }
        typing_ = true;
        bool complete = TypeOne(text);
        while (!pending_.empty()) {
            const QString next = pending_.front();
            pending_.erase(pending_.begin());
            complete = TypeOne(next) && complete;
        }
        typing_ = false;
        return complete;
    }

private:
    bool TypeOne(const QString& text) {
        if (!WaylandSession() || x11_.FocusIsX11Window())
            return x11_.TypeText(text);
        if (!uinput_)
            uinput_ = MakeUinputTextTyper(log_);
        return uinput_->TypeText(text);
    }

    LogFn log_;
    X11TextTyper x11_;
    std::unique_ptr<TextTyper> uinput_;
    bool typing_ = false;
    std::vector<QString> pending_;
};

}  // namespace

std::unique_ptr<TextTyper> MakeSessionTextTyper(TextTyper::LogFn log) {
    return std::make_unique<SessionTextTyper>(std::move(log));
}

}  // namespace plat
