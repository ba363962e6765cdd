// "Send string" in a Wayland session: the program's own virtual keyboard on the served
// uinput node. The expected keys come from xkbcommon here, by pressing modifiers on a
// keyboard state and reading what each key gives, not from the typer's own map.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <QTemporaryDir>
#include <QTimer>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/type_text.h"
#include "platform/system/uinput_keyboard.h"
#include "tests/kernel_nodes/device_root.h"
#include "tests/platform_x11/xvfb_server.h"
#include "tests/support/test_core_app.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {

using kernelnodes::DeviceRoot;
using kernelnodes::UinputEvent;

// Types text through the session's typer and compares the key events recorded on the uinput node,
// one by one, with a stream worked out separately. The fixture starts the root and sets the
// environment through ScopedEnv, the test picks a layout with UseLayout, and only then is the
// typer made. Where the device's end matters, the typer is destroyed before the record is read.
// Other tests cover text that cannot be typed, an X server beside the Wayland session, and the
// messages for a node that does not open.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        // No value means the variable is removed, which differs from setting it to an empty
        // string.
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        // qgetenv gives an empty array both for an unset variable and for an empty one, so had_
        // decides whether to set it back or remove it.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name_;
    bool had_;
    QByteArray old_;
};

// What the compositor would read for the layout: the first way to type each character,
// modifiers tried none, Shift, AltGr, both; keys lowest first; keypad keys never.
class ExpectedKeys {
public:
    explicit ExpectedKeys(const char* layout) {
        // The flag keeps xkbcommon from reading the XKB_DEFAULT variables, so the expected keys
        // depend on the layout argument and not on the environment the fixture sets up.
        context_ = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
        xkb_rule_names names{"evdev", "pc105", layout, "", ""};
        keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    ~ExpectedKeys() {
        xkb_keymap_unref(keymap_);
        xkb_context_unref(context_);
    }
    // False when the layout did not compile. Find needs the keymap to make its states.
    bool Valid() const { return keymap_ != nullptr; }

    // The stream of the text, or nullopt when a character has no key.
    std::optional<std::vector<UinputEvent>> Stream(const std::u32string& text) const {
        std::vector<UinputEvent> out;
        // Every key change is followed by its own sync event. A plain character is thus 4 events,
        // and one with Shift 8: Shift down, key down, key up, Shift up, each with its sync.
        auto add = [&](int key, int value) {
            out.push_back({EV_KEY, static_cast<uint16_t>(key), value});
            out.push_back({EV_SYN, SYN_REPORT, 0});
        };
        for (char32_t c : text) {
            // The Return key's symbol converts to U+000D, so a newline is looked up as that.
            const auto stroke = Find(c == U'\n' ? U'\r' : c);
            // One character without a key drops the whole stream, including what was collected
            // before it.
            if (!stroke)
                return std::nullopt;
            for (int m : stroke->first)
                add(m, 1);
            add(stroke->second, 1);
            add(stroke->second, 0);
            // Modifiers are released in the reverse order of pressing: Shift, AltGr down, then
            // AltGr, Shift up.
            for (auto it = stroke->first.rbegin(); it != stroke->first.rend(); ++it)
                add(*it, 0);
        }
        return out;
    }

private:
    std::optional<std::pair<std::vector<int>, int>> Find(char32_t c) const {
        const std::vector<std::vector<int>> combos{
            {}, {KEY_LEFTSHIFT}, {KEY_RIGHTALT}, {KEY_LEFTSHIFT, KEY_RIGHTALT}};
        // Modifiers are the outer loop, so a plain key with a high code is chosen before a shifted
        // one with a low code.
        for (const auto& combo : combos) {
            for (int key = 1; key <= 255; ++key) {
                // A new state for each try, so that no modifier stays pressed from the one before.
                xkb_state* state = xkb_state_new(keymap_);
                for (int m : combo)
                    xkb_state_update_key(state, m + 8, XKB_KEY_DOWN);
                // XKB key codes are the kernel's plus 8: KEY_A is 30 and is looked up as 38. A key
                // that gives no symbol, or several, returns NoSymbol.
                const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, key + 8);
                xkb_state_unref(state);
                // Keypad symbols convert to the same characters as the main keys. Without this
                // check "*" on the us layout would be found on the keypad, which needs no
                // modifier, before Shift+8 is tried.
                const bool keypad = sym >= XKB_KEY_KP_Space && sym <= XKB_KEY_KP_Equal;
                if (!keypad && sym != XKB_KEY_NoSymbol && xkb_keysym_to_utf32(sym) == c)
                    return std::make_pair(combo, key);
            }
        }
        return std::nullopt;
    }

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
};

class UinputTyper : public ::testing::Test {
protected:
    void SetUp() override {
        TestCoreApp();
        if (const QString why = DeviceRoot::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(dir_.isValid());
        QString error;
        ASSERT_TRUE(root_.Start(dir_.path(), &error)) << error.toStdString();
        ASSERT_TRUE(root_.AddUinput());
        // Points the program under test at this root's folder.
        env_.emplace_back("HARROW_TEST_DEVICE_ROOT", dir_.path().toUtf8());
        // A Wayland session without an X server, whose layout comes from the XKB defaults.
        env_.emplace_back("WAYLAND_DISPLAY", "wayland-test");
        env_.emplace_back("DISPLAY", std::nullopt);
        env_.emplace_back("XDG_CURRENT_DESKTOP", std::nullopt);
        // Removed so that settings of the machine running the tests cannot change the keymap. The
        // layout is left to UseLayout.
        for (const char* name : {"XKB_DEFAULT_MODEL", "XKB_DEFAULT_VARIANT", "XKB_DEFAULT_OPTIONS"})
            env_.emplace_back(name, std::nullopt);
    }
    // The tests call this before they make the typer.
    void UseLayout(const char* layout) { env_.emplace_back("XKB_DEFAULT_LAYOUT", layout); }

    // Members are destroyed from the last to the first: the environment entries, then the root,
    // then the folder it works in.
    QTemporaryDir dir_;
    DeviceRoot root_;
    // A list does not move its elements as it grows. A vector would copy them and destroy the old
    // ones, and their destructors would change the variables in the middle of SetUp.
    std::list<ScopedEnv> env_;
};

// The name becomes part of the test's name, so it has to be unique in its suite and made of
// letters and digits.
struct StreamCase {
    const char* name;
    const char* layout;
    const char* text;  // UTF-8
};

class UinputTyperStreams : public UinputTyper, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(UinputTyperStreams, SendsTheLayoutsKeysForEachCharacter) {
    const StreamCase& c = GetParam();
    UseLayout(c.layout);
    ExpectedKeys expected(c.layout);
    ASSERT_TRUE(expected.Valid());
    const QString text = QString::fromUtf8(c.text);
    // Converted to whole code points, so that one element is one character for the lookup.
    const auto stream = expected.Stream(text.toStdU32String());
    ASSERT_TRUE(stream) << "the case names a character the layout lacks";

    // Declared outside the block because the typer's callback writes to it for as long as the
    // typer lives.
    std::vector<QString> log;
    {
        auto typer = plat::MakeSessionTextTyper([&](const QString& l) { log.push_back(l); });
        ASSERT_TRUE(typer->TypeText(text)) << (log.empty() ? "" : log[0].toStdString());
    }
    // The message is only evaluated when the check fails, and then log has a first entry.
    EXPECT_TRUE(log.empty()) << log[0].toStdString();
    // Read after the block: the removal of the device is recorded when the typer is destroyed.
    const auto devices = root_.UinputDevices();
    ASSERT_EQ(devices.size(), 1u);
    const auto& d = devices[0];
    EXPECT_TRUE(d.created);
    EXPECT_TRUE(d.destroyed) << "the typer's end takes the device away";
    EXPECT_TRUE(d.HasBit(0, EV_KEY));
    for (const UinputEvent& e : *stream) {
        if (e.type == EV_KEY) {
            // The kernel drops events for keys that a device did not declare, so a missing bit
            // would lose the character on a real node.
            EXPECT_TRUE(d.HasBit(EV_KEY, e.code)) << "key " << e.code << " was not declared";
        }
    }
    EXPECT_EQ(d.events, *stream);
}

// The last argument takes the test names from the cases. The German texts leave out "^", which is
// a dead key there and gives no character by itself.
INSTANTIATE_TEST_SUITE_P(
    Layouts, UinputTyperStreams,
    testing::Values(StreamCase{"GermanGreeting", "de", "Grüße, World!"},
                    StreamCase{"GermanAltGr", "de", "@€{[]}\\~|µ²³"},
                    StreamCase{"GermanLettersAndSigns", "de",
                               "Zylinder yz ÄÖÜäöü <> 1+1=2; 50% #'\"?"},
                    StreamCase{"GermanLinesAndTabs", "de", "a\tb\nc"},
                    StreamCase{"UsGreeting", "us", "Hello, World!"},
                    StreamCase{"UsShiftedSigns", "us", "~!@#$%^&*()_+{}|:\"<>? `-=[]\\;',./"},
                    StreamCase{"UsLinesAndTabs", "us", "one\ttwo\nthree 0123456789"}),
    [](const testing::TestParamInfo<StreamCase>& test) { return std::string(test.param.name); });

// The German greeting, its keys written out by hand from the layout.
TEST_F(UinputTyper, GermanGreetingIsTheseKeys) {
    UseLayout("de");
    {
        auto typer = plat::MakeSessionTextTyper();
        ASSERT_TRUE(typer->TypeText(QString::fromUtf8("Grüße, World!")));
    }
    std::vector<UinputEvent> want;
    // Appends one stroke: modifiers down, key down and up, modifiers up in reverse, each change
    // with its sync.
    auto key = [&](int code, const std::vector<int>& mods = {}) {
        for (int m : mods)
            want.insert(want.end(),
                        {{EV_KEY, static_cast<uint16_t>(m), 1}, {EV_SYN, SYN_REPORT, 0}});
        want.insert(want.end(), {{EV_KEY, static_cast<uint16_t>(code), 1},
                                 {EV_SYN, SYN_REPORT, 0},
                                 {EV_KEY, static_cast<uint16_t>(code), 0},
                                 {EV_SYN, SYN_REPORT, 0}});
        for (auto it = mods.rbegin(); it != mods.rend(); ++it)
            want.insert(want.end(),
                        {{EV_KEY, static_cast<uint16_t>(*it), 0}, {EV_SYN, SYN_REPORT, 0}});
    };
    // Key codes name positions on a US keyboard, so a German letter may sit under the name of a
    // sign. The 13 characters, 3 of them shifted, make 3 * 8 + 10 * 4 = 64 events.
    key(KEY_G, {KEY_LEFTSHIFT});
    key(KEY_R);
    key(KEY_LEFTBRACE);  // ü
    key(KEY_MINUS);      // ß
    key(KEY_E);
    key(KEY_COMMA);
    key(KEY_SPACE);
    key(KEY_W, {KEY_LEFTSHIFT});
    key(KEY_O);
    key(KEY_R);
    key(KEY_L);
    key(KEY_D);
    key(KEY_1, {KEY_LEFTSHIFT});
    const auto devices = root_.UinputDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].events, want);
}

struct MissingCase {
    const char* name;
    const char* layout;
    const char* text;
    std::vector<const char*> named;  // the characters the message names
};

class UinputTyperMissing : public UinputTyper, public ::testing::WithParamInterface<MissingCase> {};

// Nothing of the text is typed, the device is not even made, and one message names
// every character the layout lacks.
TEST_P(UinputTyperMissing, TypesNothingAndNamesTheCharacters) {
    const MissingCase& c = GetParam();
    UseLayout(c.layout);
    ExpectedKeys expected(c.layout);
    // Checks the case itself: if xkbcommon could type the whole text, the refusal expected below
    // would be wrong.
    ASSERT_FALSE(expected.Stream(QString::fromUtf8(c.text).toStdU32String()))
        << "xkbcommon finds a key for every character of the case";
    std::vector<QString> log;
    auto typer = plat::MakeSessionTextTyper([&](const QString& l) { log.push_back(l); });
    EXPECT_FALSE(typer->TypeText(QString::fromUtf8(c.text)));
    // One message for the whole text, even when several characters are missing.
    ASSERT_EQ(log.size(), 1u);
    // The space after the name makes sure that the layout's name ends there.
    EXPECT_TRUE(log[0].contains(QStringLiteral("layout %1 ").arg(c.layout)))
        << log[0].toStdString();
    for (const char* ch : c.named)
        EXPECT_TRUE(log[0].contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(ch))))
            << ch << " not named in: " << log[0].toStdString();
    EXPECT_TRUE(root_.UinputDevices().empty()) << "a key was sent";
}

// The euro sign comes last, so the typer has to look at the whole text before it presses the first
// key. One Han character appears twice in its text but once in the list, as the test looks for
// presence and not for a count.
INSTANTIATE_TEST_SUITE_P(
    Layouts, UinputTyperMissing,
    testing::Values(MissingCase{"UsUmlauts", "us", "Grüße, World!", {"ü", "ß"}},
                    MissingCase{"UsEuroAtTheEnd", "us", "price 5€", {"€"}},
                    MissingCase{"GermanHan", "de", "ok 中文 ok 中", {"中", "文"}}),
    [](const testing::TestParamInfo<MissingCase>& test) { return std::string(test.param.name); });

// A layout xkbcommon does not know types nothing, and says which one it was.
TEST_F(UinputTyper, AnUnknownLayoutIsNamed) {
    UseLayout("nosuchlayout");
    std::vector<QString> log;
    auto typer = plat::MakeSessionTextTyper([&](const QString& l) { log.push_back(l); });
    EXPECT_FALSE(typer->TypeText(QStringLiteral("abc")));
    ASSERT_EQ(log.size(), 1u);
    // The message must blame the layout, not the characters of the text.
    EXPECT_TRUE(log[0].contains("keyboard layout nosuchlayout")) << log[0].toStdString();
    EXPECT_TRUE(root_.UinputDevices().empty());
}

// A second text while the first is being typed comes after it, on the same device.
TEST_F(UinputTyper, TextAskedForDuringTypingFollowsIt) {
    UseLayout("us");
    auto typer = plat::MakeSessionTextTyper();
    bool second = false;
    // A zero timer fires from the event loop, so this call runs inside the first TypeText,
    // provided that one handles events while it types.
    QTimer::singleShot(0, [&] { second = typer->TypeText(QStringLiteral("b")); });
    ASSERT_TRUE(typer->TypeText(QStringLiteral("aaaa")));
    // Already true when the first call returns, so the nested call did not have to wait for it.
    EXPECT_TRUE(second);
    typer.reset();
    ExpectedKeys expected("us");
    const auto devices = root_.UinputDevices();
    ASSERT_EQ(devices.size(), 1u);
    // All of the first text comes before the second: five plain strokes, 20 events, none mixed.
    EXPECT_EQ(devices[0].events, *expected.Stream(U"aaaab"));
}

// The session's X server has no window in focus (a Wayland window has it): the virtual
// keyboard types.
TEST_F(UinputTyper, WithoutAnXWindowInFocusTheVirtualKeyboardTypes) {
    if (!XvfbServer::Available())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    ASSERT_TRUE(server.Start());
    // Replaces the missing DISPLAY of SetUp, so the session now has both a Wayland display and an
    // X server.
    env_.emplace_back("DISPLAY", server.Display().toUtf8());
    UseLayout("de");
    {
        auto typer = plat::MakeSessionTextTyper();
        // These two letters tell the layouts apart. On de, "z" is KEY_Y and "y" is KEY_Z; with the
        // us layout of a fresh Xvfb the two keys would come out swapped.
        ASSERT_TRUE(typer->TypeText(QStringLiteral("zy")));
    }
    ExpectedKeys expected("de");
    const auto devices = root_.UinputDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].events, *expected.Stream(U"zy"));
}

// The X focus on a window of no client (where a compositor parks it while a Wayland
// window has the keyboard) is no X target either.
TEST_F(UinputTyper, AFocusWindowOfNoClientIsNoXTarget) {
    if (!XvfbServer::Available())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    ASSERT_TRUE(server.Start());
    env_.emplace_back("DISPLAY", server.Display().toUtf8());
    ::Display* d = XOpenDisplay(server.Display().toUtf8().constData());
    ASSERT_NE(d, nullptr);
    XSetWindowAttributes attributes{};
    // Tells a window manager to leave the window alone.
    attributes.override_redirect = True;
    // One pixel outside the screen that takes input but shows nothing. An InputOnly window must
    // have depth 0 and no border.
    const Window parked = XCreateWindow(d, DefaultRootWindow(d), -100, -100, 1, 1, 0, 0, InputOnly,
                                        nullptr, CWOverrideRedirect, &attributes);
    // Mapped first, because the X server refuses the focus to a window that is not viewable.
    XMapWindow(d, parked);
    XSetInputFocus(d, parked, RevertToNone, CurrentTime);
    // Waits until the server has handled the requests; otherwise the typer could look at the focus
    // before it has moved.
    XSync(d, False);
    UseLayout("us");
    {
        auto typer = plat::MakeSessionTextTyper();
        ASSERT_TRUE(typer->TypeText(QStringLiteral("ok")));
    }
    // Closed only after typing: the server destroys the window with its connection, and the focus
    // would no longer be on it.
    XCloseDisplay(d);
    ExpectedKeys expected("us");
    const auto devices = root_.UinputDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].events, *expected.Stream(U"ok"));
}

// The advice depends on the error and on the rule: an installed rule asks for a new login, one
// that is only built is to be copied, and without one the text asks to install it.
TEST(UinputOpenError, NamesTheFix) {
    const QString node = QStringLiteral("/dev/uinput");
    const QString installed = plat::UinputOpenErrorText(
        node, EACCES, plat::UdevRule{"/lib/udev/rules.d/70-harrow800.rules", true});
    EXPECT_TRUE(installed.contains("/lib/udev/rules.d/70-harrow800.rules is installed"))
        << installed.toStdString();
    EXPECT_TRUE(installed.contains("log in again")) << installed.toStdString();
    const QString built = plat::UinputOpenErrorText(
        node, EACCES, plat::UdevRule{"/src/build/share/harrow800/udev/70-harrow800.rules", false});
    EXPECT_TRUE(
        built.contains("Copy the udev rule /src/build/share/harrow800/udev/70-harrow800.rules"))
        << built.toStdString();
    EXPECT_TRUE(built.contains("/etc/udev/rules.d")) << built.toStdString();
    // EPERM gets the rule's advice just as EACCES does.
    const QString none = plat::UinputOpenErrorText(node, EPERM, plat::UdevRule{});
    EXPECT_TRUE(none.contains("Install harrow800's udev rule 70-harrow800.rules"))
        << none.toStdString();
    // ENOENT means there is no node at all, so the advice is to load the module and not to change
    // permissions.
    const QString missing = plat::UinputOpenErrorText(node, ENOENT, plat::UdevRule{});
    EXPECT_TRUE(missing.contains("modprobe uinput")) << missing.toStdString();
}

}  // namespace
