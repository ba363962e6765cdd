#include "platform/system/type_text.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <filesystem>

#include "platform/ui/event_pump.h"
#include "tests/platform_x11/xvfb_server.h"
#include "tests/support/test_app.h"
#include "tests/support/wait_for.h"

// X11 last: its macros clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// Changes an environment variable for one scope. The initialisers read the old state before the
// constructor body overwrites it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        // qgetenv gives an empty array both for an unset and for an empty variable, so had_
        // decides whether the variable is removed again or set back.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    bool had_;
    QByteArray old_;
};

class LineEditClient {
public:
    // Runs this same test binary again with the switch that main() checks first. DISPLAY is set in
    // the child's environment only, independently of ScopedEnv.
    explicit LineEditClient(const QString& display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe")),
                       {"--line-edit-client", "-platform", "xcb"});
    }
    // After a typed newline the client quits by itself; the kill is for a test that stops earlier.
    ~LineEditClient() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

    // Drops complete lines until one starts with the prefix and puts what follows it into `rest`,
    // if given. Lines after the match stay buffered for the next call; a timeout answers false.
    bool WaitForLine(const QByteArray& prefix, QByteArray* rest, uint32_t timeoutMs) {
        // The tick wakes the event loop, so that the condition is looked at again even when
        // nothing else happens.
        QTimer poll;
        poll.start(20);
        return plat::WaitUntil(
            [&] {
                while (process_.canReadLine()) {
                    const QByteArray line = process_.readLine().trimmed();
                    if (line.startsWith(prefix)) {
                        if (rest != nullptr)
                            *rest = line.mid(prefix.size());
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
    }

    qint64 Pid() const { return process_.processId(); }

private:
    QProcess process_;
};

// The number of keycodes without a symbol on the display's keymap.
int SpareKeycodes(const QString& display) {
    ::Display* d = XOpenDisplay(display.toUtf8().constData());
    if (d == nullptr)
        return -1;
    int minCode = 0, maxCode = 0, per = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    KeySym* map =
        XGetKeyboardMapping(d, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &per);
    int spare = 0;
    for (int code = 0; code <= maxCode - minCode; ++code) {
        bool empty = true;
        for (int i = 0; i < per; ++i)
            empty = empty && map[code * per + i] == NoSymbol;
        spare += empty ? 1 : 0;
    }
    XFree(map);
    XCloseDisplay(d);
    return spare;
}

// Distinct symbols that no keymap has: each needs a keycode of its own.
QString ForeignSymbols(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(0x4E00 + i);
    return text;
}

struct TypeCase {
    const char* name;
    const char* text;  // UTF-8
};

class TypeTextX11 : public testing::TestWithParam<TypeCase> {};

TEST_P(TypeTextX11, ArrivesExactlyInAQtLineEdit) {
    TestApp();
    if (!XvfbServer::Available())
        GTEST_SKIP() << "Xvfb is not installed";
    // Declaration order matters: on leaving, the client ends first, then DISPLAY is restored, and
    // the server stops last.
    XvfbServer server;
    ASSERT_TRUE(server.Start());
    ScopedEnv display("DISPLAY", server.Display().toUtf8());

    LineEditClient client(server.Display());
    ASSERT_TRUE(client.WaitForLine("READY", nullptr, 15000)) << "client never got the focus";

    std::vector<QString> log;
    auto typer = plat::MakeSessionTextTyper([&](const QString& l) { log.push_back(l); });
    const QString text = QString::fromUtf8(GetParam().text);
    // The newline triggers the client's report and is not part of the line edit's text, so the
    // comparison below leaves it out.
    ASSERT_TRUE(typer->TypeText(text + u'\n'));
    QByteArray hex;
    ASSERT_TRUE(client.WaitForLine("TEXT:", &hex, 15000));
    EXPECT_EQ(QByteArray::fromHex(hex).toStdString(), text.toStdString());
    EXPECT_TRUE(log.empty());

    // The borrowed keycodes get their empty mapping back.
    ::Display* d = XOpenDisplay(server.Display().toUtf8().constData());
    ASSERT_NE(d, nullptr);
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    // X keysym for a Unicode character: 0x01000000 plus the code point, here U+20AC.
    const KeySym euro = 0x010020AC;
    int borrowed = -1;  // the first keycode that still carries the euro sign
    auto stillBorrowed = [&] {
        int per = 0;
        KeySym* map =
            XGetKeyboardMapping(d, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &per);
        borrowed = -1;
        // The map holds `per` keysyms for each keycode in turn. With minCode 8 and per 7, index 15
        // belongs to keycode 8 + 15 / 7 = 10.
        for (int i = 0; i < (maxCode - minCode + 1) * per && borrowed < 0; ++i)
            borrowed = map[i] == euro ? minCode + i / per : -1;
        XFree(map);
        return borrowed >= 0;
    };
    // Asked repeatedly, so a mapping given back shortly after TypeText returned still passes.
    EXPECT_TRUE(testsupport::WaitFor([&] { return !stillBorrowed(); }))
        << "keycode " << borrowed << " still borrowed";
    XCloseDisplay(d);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypeTextX11,
    testing::Values(TypeCase{"UmlautsEuroAndHan", "Grüße, Ärger ß € 中文 x!"},
                    TypeCase{"ShiftedAscii", "Hello World! @#$%^&*()_+{}|:\"<>?~ 0123"},
                    // More distinct foreign symbols than the server has spare keycodes.
                    TypeCase{"ManyForeignSymbols", "αβγδεζηθικλμνξοπρστυφχψω € ΑΩ"}),
    [](const testing::TestParamInfo<TypeCase>& test) { return std::string(test.param.name); });

// A second text asked for while the first one waits to reuse a keycode comes after it.
TEST(TypeText, TextAskedForDuringTypingFollowsIt) {
    TestApp();
    if (!XvfbServer::Available())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    ASSERT_TRUE(server.Start());
    ScopedEnv display("DISPLAY", server.Display().toUtf8());
    LineEditClient client(server.Display());
    ASSERT_TRUE(client.WaitForLine("READY", nullptr, 15000));

    // More distinct foreign symbols than the server has free keycodes, so that the typer
    // has to wait for a keycode to come free.
    const int spare = SpareKeycodes(server.Display());
    ASSERT_GT(spare, 0);
    const QString first = ForeignSymbols(spare + 4);

    auto typer = plat::MakeSessionTextTyper();
    bool secondAnswer = false;
    QTimer::singleShot(0, [&] { secondAnswer = typer->TypeText(QStringLiteral("Zz\n")); });
    ASSERT_TRUE(typer->TypeText(first));
    EXPECT_TRUE(secondAnswer);
    QByteArray hex;
    ASSERT_TRUE(client.WaitForLine("TEXT:", &hex, 15000));
    EXPECT_EQ(QByteArray::fromHex(hex).toStdString(), (first + "Zz").toStdString());
}

// A window that reads its events late (here: stopped for a while) still reads every key
// by the symbol it was typed with, although the text needs more keycodes than are free.
TEST(TypeText, ABusyWindowReadsEveryKeyByItsOwnSymbol) {
    TestApp();
    if (!XvfbServer::Available())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    ASSERT_TRUE(server.Start());
    ScopedEnv display("DISPLAY", server.Display().toUtf8());
    LineEditClient client(server.Display());
    ASSERT_TRUE(client.WaitForLine("READY", nullptr, 15000));
    const int spare = SpareKeycodes(server.Display());
    ASSERT_GT(spare, 0);
    const QString text = ForeignSymbols(2 * spare + 3);

    auto typer = plat::MakeSessionTextTyper();
    const auto pid = static_cast<pid_t>(client.Pid());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    QTimer::singleShot(400, [pid] { ::kill(pid, SIGCONT); });
    const bool typed = typer->TypeText(text + u'\n');
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(typed);
    QByteArray hex;
    ASSERT_TRUE(client.WaitForLine("TEXT:", &hex, 15000));
    EXPECT_EQ(QByteArray::fromHex(hex).toStdString(), text.toStdString());
}

// In a Wayland session an X window in focus still gets the text through XTest, which
// types characters no layout has; the virtual keyboard (no node here) is not asked.
TEST(TypeText, AnXWindowOfAWaylandSessionGetsXTest) {
    TestApp();
    if (!XvfbServer::Available())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    ASSERT_TRUE(server.Start());
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ScopedEnv devices("HARROW_TEST_DEVICE_ROOT", root.path().toUtf8());
    ScopedEnv display("DISPLAY", server.Display().toUtf8());
    ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-test");
    LineEditClient client(server.Display());
    ASSERT_TRUE(client.WaitForLine("READY", nullptr, 15000));
    std::vector<QString> log;
    auto typer = plat::MakeSessionTextTyper([&](const QString& l) { log.push_back(l); });
    const QString text = QString::fromUtf8("Grüße € 中文");
    ASSERT_TRUE(typer->TypeText(text + u'\n'));
    QByteArray hex;
    ASSERT_TRUE(client.WaitForLine("TEXT:", &hex, 15000));
    EXPECT_EQ(QByteArray::fromHex(hex).toStdString(), text.toStdString());
    EXPECT_TRUE(log.empty()) << log[0].toStdString();
}

TEST(TypeText, CapsLockDoesNotChangeTheText) {
    TestApp();
    if (!XvfbServer::Available())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    ASSERT_TRUE(server.Start());
    ScopedEnv display("DISPLAY", server.Display().toUtf8());
    ::Display* d = XOpenDisplay(server.Display().toUtf8().constData());
    ASSERT_NE(d, nullptr);
    XkbLockModifiers(d, XkbUseCoreKbd, LockMask, LockMask);
    // Xlib may still hold the lock request in its buffer; XSync returns after the server has
    // processed it, so Caps Lock is on before the client starts.
    XSync(d, False);

    LineEditClient client(server.Display());
    ASSERT_TRUE(client.WaitForLine("READY", nullptr, 15000));
    auto typer = plat::MakeSessionTextTyper();
    const QString text = QString::fromUtf8("Hello World ü Ä €");
    ASSERT_TRUE(typer->TypeText(text + u'\n'));
    QByteArray hex;
    ASSERT_TRUE(client.WaitForLine("TEXT:", &hex, 15000));
    EXPECT_EQ(QByteArray::fromHex(hex).toStdString(), text.toStdString());

    XkbStateRec state{};
    // Read from the server after typing: the text must be right and the lock still set.
    ASSERT_EQ(XkbGetState(d, XkbUseCoreKbd, &state), Success);
    EXPECT_NE(state.locked_mods & LockMask, 0) << "Caps Lock was not given back";
    XCloseDisplay(d);
}

// A Wayland session types through the virtual keyboard; without /dev/uinput (an empty test
// root) the message names the node and the session.
TEST(TypeText, WithoutAnXServerAnswersFalseAndSaysWhy) {
    TestApp();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ScopedEnv devices("HARROW_TEST_DEVICE_ROOT", root.path().toUtf8());
    ScopedEnv display("DISPLAY", "");
    ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    std::vector<QString> log;
    auto typer = plat::MakeSessionTextTyper([&](const QString& l) { log.push_back(l); });
    EXPECT_FALSE(typer->TypeText("abc"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].contains("Wayland")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(root.path() + "/dev/uinput")) << log[0].toStdString();
}

// Here DISPLAY names a display, but none is expected to answer there. At least one log line is
// required, whatever its wording.
TEST(TypeText, UnreachableDisplayAnswersFalse) {
    TestApp();
    ScopedEnv display("DISPLAY", ":4999");
    std::vector<QString> log;
    auto typer = plat::MakeSessionTextTyper([&](const QString& l) { log.push_back(l); });
    EXPECT_FALSE(typer->TypeText("abc"));
    EXPECT_FALSE(log.empty());
}

TEST(FakeTextTyperDeathTest, TypingUnaskedAborts) {
    plat::FakeTextTyper fake;
    EXPECT_DEATH(fake.TypeText("x"), "without AllowTyping");
}

// The argument of AllowTyping is the answer the fake gives, so with false the text is still
// recorded.
TEST(FakeTextTyper, RecordsWhenAllowed) {
    plat::FakeTextTyper fake;
    fake.AllowTyping(false);
    EXPECT_FALSE(fake.TypeUtf8("ä"));
    ASSERT_EQ(fake.Typed().size(), 1u);
    EXPECT_EQ(fake.Typed()[0], QString::fromUtf8("ä"));
}

}  // namespace
