/*
 * Types a text into the focused X11 window by sending key events through XTest. The text is split
 * into code points, each is turned into a keysym, and a key that produces it is looked up; a
 * symbol without such a key is put on an unused keycode for a while. Waiting to reuse a keycode
 * can let other calls in, so texts that arrive meanwhile are queued and typed by the outer call. A
 * timer or the destructor gives the borrowed keycodes back.
 */
#include "platform/system/type_text.h"

#include <QObject>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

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

// A client reads the server's current keymap when it handles a key, so a spare keycode
// keeps its borrowed symbol this long after the last key that used it.
constexpr int kRestoreDelayMs = 200;
// Before a spare keycode is given a new symbol within one text.
constexpr uint32_t kReuseDelayMs = 60;

std::optional<KeySym> KeysymOf(char32_t cp) {
    switch (cp) {
        case U'\n':
        case U'\r':
            return XK_Return;
        case U'\t':
            return XK_Tab;
        case U'\b':
            return XK_BackSpace;
        default:
            break;
    }
    // Control characters without a key of their own have no keysym here, and the caller skips
    // them.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp > 0x10FFFF)
        return std::nullopt;
    // Latin-1 keysyms equal their code points: U+00E9 is 0xE9.
    if (cp < 0x100)
        return static_cast<KeySym>(cp);
    // The rest take the Unicode form: U+20AC becomes 0x010020AC.
    return static_cast<KeySym>(0x01000000u | cp);
}

// Joins surrogate pairs and drops lone halves: D83D DE00 comes out as the single value 0x1F600. A
// lone carriage return is kept and becomes Return later.
std::vector<char32_t> CodePoints(const QString& text) {
    std::vector<char32_t> out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // "\r\n" is one line break.
        } else if (!c.isSurrogate()) {
            out.push_back(c.unicode());
        }
    }
    return out;
}

class X11TextTyper final : public TextTyper {
public:
    explicit X11TextTyper(LogFn log) : log_(std::move(log)) {
        restoreTimer_.setSingleShot(true);
        QObject::connect(&restoreTimer_, &QTimer::timeout, &context_, [this] { Restore(); });
    }
    ~X11TextTyper() override {
        // The borrowed keycodes are part of the server's keymap and would outlive this connection,
        // so they go back before it closes.
        Restore();
        if (keymap_ != nullptr)
            XFree(keymap_);
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }

    bool TypeText(const QString& text) override {
        if (typing_) {
            // A button pressed while an earlier text waits for a keycode: typed after it.
            pending_.push_back(text);
            return true;
        }
        if (!Connect())
            return false;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        if (focus == None) {
            Log(QStringLiteral("[TypeText] no window has the keyboard focus"));
            return false;
        }
        // In a Wayland session the X server sees its own clients only; without an X window
        // in focus the keys would go to no one.
        if ((focus == PointerRoot || focus == DefaultRootWindow(display_)) &&
            !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            Log(
                QStringLiteral("[TypeText] the focused window is a Wayland window; the "
                               "desktop does not let programs type into it"));
            return false;
        }
        // Set before any typing, because SpareFor may wait and let another TypeText in; that call
        // then only queues its text and returns true.
        typing_ = true;
        bool complete = TypeNow(text);
        while (!pending_.empty()) {
            const QString next = pending_.front();
            pending_.erase(pending_.begin());
            // TypeNow stands first so that an earlier failure does not keep the queued text from
            // being typed.
            complete = TypeNow(next) && complete;
        }
        typing_ = false;
        return complete;
    }

private:
    bool TypeNow(const QString& text) {
        // A restore in the middle of this text would take symbols away from keys still being sent.
        // Symbols left from the last text stay usable.
        restoreTimer_.stop();
        LoadKeymap();
        const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
        // Caps Lock would turn the case of every letter; it is lifted while typing. The
        // clients see the key events and the lock change in the order they were made.
        XkbStateRec state{};
        const bool capsLocked = XkbGetState(display_, XkbUseCoreKbd, &state) == Success &&
                                (state.locked_mods & LockMask) != 0;
        if (capsLocked)
            XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, 0);
        bool complete = true;
        for (char32_t cp : CodePoints(text)) {
            const auto sym = KeysymOf(cp);
            if (!sym)
                continue;
            if (!TypeKeysym(*sym, shift))
                complete = false;
        }
        if (capsLocked)
            XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, LockMask);
        // The server has handled the key events by now, so the restore delay counts from the last
        // one.
        XSync(display_, False);
        if (!borrowed_.empty())
            restoreTimer_.start(kRestoreDelayMs);
        if (!complete)
            Log(QStringLiteral("[TypeText] some characters could not be typed"));
        return complete;
    }

    void Log(const QString& line) const {
        if (log_)
            log_(line);
    }

    bool Connect() {
        if (display_ != nullptr)
            return true;
        const QByteArray name = qgetenv("DISPLAY");
        if (name.isEmpty()) {
            if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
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
            Log(QStringLiteral("[TypeText] cannot open display %1").arg(QString::fromUtf8(name)));
            return false;
        }
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            Log(QStringLiteral("[TypeText] the X server has no XTEST extension"));
            // With display_ back at null, the next call tries again from the start.
            XCloseDisplay(display_);
            display_ = nullptr;
            return false;
        }
        XDisplayKeycodes(display_, &minKeycode_, &maxKeycode_);
        return true;
    }

    // Reads the keymap anew for each text, since the layout may have changed in between, and
    // rebuilds the list of usable keycodes from it.
    void LoadKeymap() {
        if (keymap_ != nullptr)
            XFree(keymap_);
        keymap_ = XGetKeyboardMapping(display_, static_cast<KeyCode>(minKeycode_),
                                      maxKeycode_ - minKeycode_ + 1, &symsPerCode_);
        spare_.clear();
        if (keymap_ == nullptr)
            return;
        for (int code = maxKeycode_; code >= minKeycode_; --code) {
            // A borrowed keycode holds a symbol in the server's map and would look taken, though
            // it may be given another one.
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
        nextSpare_ = 0;
        // The reverse of borrowed_, rebuilt so that a symbol still on a keycode from an earlier
        // text is found at once.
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

    // Returns a keycode carrying the symbol, or 0 when there is none to spare. Codes are taken in
    // turn: with two of them and three new symbols, the third goes back to the first code after
    // the sync and the 60 ms wait.
    int SpareFor(KeySym sym) {
        auto it = symOnSpare_.find(sym);
        if (it != symOnSpare_.end())
            return it->second;
        if (spare_.empty())
            return 0;
        const int code = spare_[nextSpare_];
        nextSpare_ = (nextSpare_ + 1) % spare_.size();
        auto old = borrowed_.find(code);
        if (old != borrowed_.end()) {
            // Reusing a keycode: the keys already sent with its old symbol must be read first.
            XSync(display_, False);
            WaitUntil([] { return false; }, kReuseDelayMs);
            // The old symbol is about to leave this code; a stale entry would type the wrong
            // character later.
            symOnSpare_.erase(old->second);
        }
        // Every level carries the symbol, so Shift or Caps Lock cannot change it.
        std::vector<KeySym> syms(static_cast<std::size_t>(symsPerCode_), sym);
        XChangeKeyboardMapping(display_, code, symsPerCode_, syms.data(), 1);
        borrowed_[code] = sym;
        symOnSpare_[sym] = code;
        return code;
    }

    bool TypeKeysym(KeySym sym, KeyCode shift) {
        KeyCode code = 0;
        bool withShift = false;
        if (!FindOnKeymap(sym, shift, &code, &withShift)) {
            code = static_cast<KeyCode>(SpareFor(sym));
            withShift = false;
            if (code == 0)
                return false;
        }
        if (withShift)
            XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        // Shift is released after each character so that it cannot affect the next key.
        if (withShift)
            XTestFakeKeyEvent(display_, shift, False, CurrentTime);
        return true;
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

    LogFn log_;
    Display* display_ = nullptr;
    int minKeycode_ = 8;
    int maxKeycode_ = 255;
    int symsPerCode_ = 1;
    KeySym* keymap_ = nullptr;
    std::vector<int> spare_;
    std::size_t nextSpare_ = 0;
    // Keycodes that hold a symbol put there by SpareFor; only Restore empties this.
    std::map<int, KeySym> borrowed_;
    std::map<KeySym, int> symOnSpare_;
    bool typing_ = false;
    std::vector<QString> pending_;
    QObject context_;
    QTimer restoreTimer_;
};

}  // namespace

// Succeeds without a display too; the lack of one shows up when TypeText returns false.
std::unique_ptr<TextTyper> MakeSessionTextTyper(TextTyper::LogFn log) {
    return std::make_unique<X11TextTyper>(std::move(log));
}

}  // namespace plat
