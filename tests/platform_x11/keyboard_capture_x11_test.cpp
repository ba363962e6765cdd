// Key capture on a real X server: keys pressed while our window has the capture arrive
// as set-1 scan codes with the extended flag where a PC keyboard sets it, are swallowed,
// and the keyboard is grabbed, so no other client can take it meanwhile.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTimer>
#include <filesystem>

#include "platform/ui/event_pump.h"
#include "tests/platform_x11/xvfb_server.h"
#include "tests/support/test_app.h"

// X11 last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

class CaptureClient {
public:
    explicit CaptureClient(const QString& display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe")),
                       {"--capture-client", "-platform", "xcb"});
    }
    ~CaptureClient() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    // Lines until one starts with prefix; the ones before it are kept in `before`.
    bool WaitForLine(const QByteArray& prefix, QByteArray* rest, QList<QByteArray>* before,
                     uint32_t timeoutMs) {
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
                    if (before != nullptr)
                        before->append(line);
                }
                return false;
            },
            timeoutMs);
    }

private:
    QProcess process_;
};

void Tap(::Display* d, unsigned evdev) {
    XTestFakeKeyEvent(d, evdev + 8, True, 0);
    XTestFakeKeyEvent(d, evdev + 8, False, 0);
    XFlush(d);
}

TEST(KeyboardCaptureX11, KeysArriveAsScanCodesAndTheKeyboardIsGrabbed) {
    TestApp();
    if (!XvfbServer::Available())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    ASSERT_TRUE(server.Start());
    CaptureClient client(server.Display());
    ASSERT_TRUE(client.WaitForLine("READY", nullptr, nullptr, 15000));

    ::Display* d = XOpenDisplay(server.Display().toUtf8().constData());
    ASSERT_NE(d, nullptr);
    const int grab =
        XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    EXPECT_EQ(grab, AlreadyGrabbed) << "our window holds the keyboard";
    if (grab == GrabSuccess)
        XUngrabKeyboard(d, CurrentTime);

    // Return, keypad Enter, Right, Pause, then F12 to end.
    for (unsigned evdev : {28u, 96u, 106u, 119u, 88u})
        Tap(d, evdev);
    QByteArray text;
    QList<QByteArray> keys;
    ASSERT_TRUE(client.WaitForLine("TEXT:", &text, &keys, 15000));
    XCloseDisplay(d);
    EXPECT_EQ(keys, (QList<QByteArray>{"KEY:28,0", "KEY:28,128", "KEY:28,1", "KEY:28,129",
                                       "KEY:77,1", "KEY:77,129", "KEY:69,0", "KEY:69,128"}));
    EXPECT_TRUE(text.isEmpty()) << "swallowed keys reach no widget";
}

}  // namespace
