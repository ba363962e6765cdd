// The tray icon as a desktop's status-notifier host sees it: a private session bus with a
// small watcher service, the tray program on Xvfb, and the item read back over D-Bus.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>

#include "platform/ui/event_pump.h"
#include "tests/platform_x11/xvfb_server.h"
#include "tests/support/status_notifier/status_notifier_watcher.h"
#include "tests/support/test_app.h"

namespace {

using Watcher = testsupport::StatusNotifierWatcher;

// Owns a dbus-daemon that listens on a socket in its own temporary folder, apart from the user's
// session bus. dir_ is declared before daemon_ and so is destroyed after it.
class PrivateBus {
public:
    ~PrivateBus() {
        // Qt keeps bus connections by name: without this, a later connectToBus with the same name
        // would get the old connection back.
        QDBusConnection::disconnectFromBus("h8-test-bus");
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            daemon_.waitForFinished(3000);
        }
    }
    static bool Available() { return !QStandardPaths::findExecutable("dbus-daemon").isEmpty(); }
    bool Start() {
        address_ = "unix:path=" + dir_.path() + "/bus";
        // --nofork keeps the daemon as the direct child, so daemon_ can track and terminate it.
        daemon_.start(QStandardPaths::findExecutable("dbus-daemon"),
                      {"--session", "--nofork", "--nopidfile", "--address=" + address_});
        if (!daemon_.waitForStarted(5000))
            return false;
        // No slot is needed: the ticks only wake the event loop, since a file appearing on disk
        // raises no Qt event here.
        QTimer poll;
        poll.start(20);
        return plat::WaitUntil(
            [&] { return std::filesystem::exists((dir_.path() + "/bus").toStdString()); }, 5000);
    }
    QDBusConnection Connection() { return QDBusConnection::connectToBus(address_, "h8-test-bus"); }
    const QString& Address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

// Reads whole lines until one starts with prefix. Lines before it are dropped and later ones stay
// buffered for the next call; "STARTED 0" matches "STARTED" just as "STARTED 1" does.
bool WaitForLine(QProcess& process, const QByteArray& prefix, uint32_t timeoutMs) {
    QTimer poll;
    poll.start(20);
    return plat::WaitUntil(
        [&] {
            while (process.canReadLine()) {
                if (process.readLine().startsWith(prefix))
                    return true;
            }
            return false;
        },
        timeoutMs);
}

TEST(DesktopTray, HintAndActivationReachTheStatusNotifierHost) {
    TestApp();
    if (!XvfbServer::Available() || !PrivateBus::Available())
        GTEST_SKIP() << "needs Xvfb and dbus-daemon";
    XvfbServer x;
    ASSERT_TRUE(x.Start());
    PrivateBus bus;
    ASSERT_TRUE(bus.Start());
    QDBusConnection connection = bus.Connection();
    ASSERT_TRUE(connection.isConnected());
    Watcher watcher;
    // Object first, then the name, and both before the client starts: whoever sees the name on the
    // bus can already call the object.
    ASSERT_TRUE(connection.registerObject("/StatusNotifierWatcher", &watcher,
                                          QDBusConnection::ExportAllContents));
    ASSERT_TRUE(connection.registerService("org.kde.StatusNotifierWatcher"));

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.Display());
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.remove("XDG_CURRENT_DESKTOP");
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The client is this same executable; main() looks for --tray-client in argv[1], so it has to
    // come first.
    client.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe")),
                 {"--tray-client", "-platform", "xcb"});
    ASSERT_TRUE(WaitForLine(client, "STARTED", 15000));
    QTimer poll;
    poll.start(20);
    ASSERT_TRUE(plat::WaitUntil([&] { return !watcher.items.isEmpty(); }, 10000))
        << "the tray never registered its item";

    // The entry may be a bare service name or a service with a path attached: ":1.7/Item" splits
    // into ":1.7" and "/Item". The path is cut out first because the next line shortens the
    // string.
    QString service = watcher.items.front();
    QString path = "/StatusNotifierItem";
    if (service.contains('/')) {
        path = service.mid(service.indexOf('/'));
        service = service.left(service.indexOf('/'));
    }
    QDBusInterface properties(service, path, "org.freedesktop.DBus.Properties", connection);
    QDBusReply<QDBusVariant> tip = properties.call("Get", "org.kde.StatusNotifierItem", "ToolTip");
    ASSERT_TRUE(tip.isValid()) << tip.error().message().toStdString();
    const QStringList texts =
        testsupport::ToolTipTexts(tip.value().variant().value<QDBusArgument>());
    EXPECT_TRUE(texts.join("|").contains("BAT: 5%")) << texts.join("|").toStdString();

    QDBusInterface item(service, path, "org.kde.StatusNotifierItem", connection);
    item.call("Activate", 10, 10);
    EXPECT_TRUE(WaitForLine(client, "ACTIVATED", 5000));
    // End of input makes the client's read return 0 and quit, well before its own 20 s limit.
    client.closeWriteChannel();
    client.waitForFinished(5000);
}

}  // namespace
