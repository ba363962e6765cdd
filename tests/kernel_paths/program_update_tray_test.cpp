// The receiver's battery report and a firmware update, through the served nodes.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <filesystem>

#include "core/k8_ids.h"
#include "core/loader_reports.h"
#include "platform/system/atomic_file.h"
#include "sim/k8_firmware.h"
#include "tests/kernel_paths/kernel_program.h"
#include "tests/support/status_notifier/status_notifier_watcher.h"

namespace kernelpaths {
namespace {

using Watcher = testsupport::StatusNotifierWatcher;

// The tooltip's title and text as one string.
QString ToolTipText(const QDBusArgument& arg) {
    // A title "A" and a text "B" give "A|B", so one substring search covers both.
    return testsupport::ToolTipTexts(arg).join(QLatin1Char('|'));
}

// Adds a private session bus on which the test process itself plays the tray's watcher. The
// program learns of the bus through its environment, so everything here has to be in place before
// StartProgram.
class KernelProgramTray : public KernelProgram {
protected:
    void SetUp() override {
        KernelProgram::SetUp();
        // A skip or a fatal assertion in the base SetUp returns from that function only, so its
        // outcome has to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is needed";
        // The socket lies in the test's temporary directory, which keeps this bus apart from the
        // session bus of whoever runs the test.
        address_ = QStringLiteral("unix:path=") + Path(QStringLiteral("bus"));
        bus_.start(daemon,
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--address=") + address_});
        ASSERT_TRUE(bus_.waitForStarted(5000));
        // A started process does not yet mean a listening daemon; connecting before the socket
        // file exists would fail.
        ASSERT_TRUE(Poll([&] { return QFileInfo::exists(Path(QStringLiteral("bus"))); }, 5000));
        connection_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address_, QStringLiteral("kernel-paths-bus")));
        ASSERT_TRUE(connection_->isConnected());
        // The object is exported before the service name is taken, so a client that sees the name
        // appear already finds the watcher behind it.
        ASSERT_TRUE(connection_->registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher_,
                                                QDBusConnection::ExportAllContents));
        ASSERT_TRUE(connection_->registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
        extraEnv_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        extraEnv_.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QString());
    }
    // The base teardown comes first, while the bus is still up. Resetting the pointer only drops
    // this handle; the named connection is closed by disconnectFromBus. After a skipped SetUp the
    // pointer is null and the daemon was not started, and the same steps still hold.
    void TearDown() override {
        KernelProgram::TearDown();
        connection_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("kernel-paths-bus"));
        if (bus_.state() != QProcess::NotRunning) {
            bus_.terminate();
            bus_.waitForFinished(3000);
        }
    }
    // Asks the first registered item for its tooltip over D-Bus. Without an item, or when the call
    // fails, the result is empty, so a caller can simply poll until the text it wants appears.
    QString Hint() {
        if (watcher_.items.isEmpty())
            return {};
        QString service = watcher_.items.front();
        QString path = QStringLiteral("/StatusNotifierItem");
        // An item may be registered with its object path attached: ":1.5/Item" splits into service
        // ":1.5" and path "/Item". The path is cut out first, because the next line shortens the
        // string it comes from.
        if (service.contains(QLatin1Char('/'))) {
            path = service.mid(service.indexOf(QLatin1Char('/')));
            service = service.left(service.indexOf(QLatin1Char('/')));
        }
        QDBusInterface properties(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                  *connection_);
        QDBusReply<QDBusVariant> tip =
            properties.call(QStringLiteral("Get"), QStringLiteral("org.kde.StatusNotifierItem"),
                            QStringLiteral("ToolTip"));
        // Get wraps the property in a variant, and the tooltip is a structure, so it arrives as a
        // QDBusArgument still to be unpacked.
        return tip.isValid() ? ToolTipText(tip.value().variant().value<QDBusArgument>())
                             : QString();
    }

    QProcess bus_;
    QString address_;
    Watcher watcher_;
    std::unique_ptr<QDBusConnection> connection_;
};

// The mouse goes wireless: its node goes, and the receiver's battery report, read from the
// receiver's node, reaches the tray hint.
TEST_F(KernelProgramTray, ReceiverBatteryReportReachesTheTrayHint) {
    PlugBoth();
    // Node numbers are taken while the devices are plugged in; NodeOf is negative once a device
    // has left.
    const int receiver = ReceiverNode();
    StartProgram();
    ASSERT_TRUE(Poll([&] { return !watcher_.items.isEmpty(); }, 10000))
        << "the tray never registered its item";
    // The battery report must not be sent before the program has the receiver's node open, or
    // there would be no reader for it.
    ASSERT_TRUE(Poll([&] { return root_->OpenFiles(receiver) > 0; }, 5000))
        << "the receiver is not listened to";
    ASSERT_TRUE(root_->Control("wireless"));
    ASSERT_TRUE(Poll([&] { return MouseNode() < 0; }, 5000));
    ASSERT_TRUE(root_->Control("battery 37"));
    QString hint;
    EXPECT_TRUE(Poll(
        [&] {
            hint = Hint();
            return hint.contains(QStringLiteral("BAT: 37%"));
        },
        10000))
        << hint.toStdString() << "\n"
        << Log().toStdString();
    // Nothing but listening went to the receiver.
    EXPECT_TRUE(Protocol(root_->Transfers(), receiver).empty());
    EXPECT_EQ(program_.state(), QProcess::Running);
}

// The local update by pointer clicks: the kind-5 loader takes the image over feature
// report 5, the mouse resets and comes back on a new node with the new firmware.
TEST_F(KernelProgram, FirmwareUpdateOfKindFiveOverTheNodes) {
    const auto image = sim::MakeK8FirmwareImage(16384, 0x0030);
    const QString file = Path(QStringLiteral("CB4L17-004-APP-ENC-V30.bin"));
    ASSERT_TRUE(plat::WriteFileAtomic(file.toStdString(), image));
    PlugBoth();
    // Kept from before the update: the loader reports are counted on this node, and the mouse must
    // return on a higher one.
    const int mouse = MouseNode();
    StartProgram();

    const QPoint main = WindowOrigin(QStringLiteral("Nyxon Harrow 800"));
    ASSERT_NE(main, QPoint(-1, -1));
    ClickAt(main +
            SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Update Tool")).center());
    const QPoint update = WindowOrigin(QStringLiteral("TFormUpdate"));
    ASSERT_NE(update, QPoint(-1, -1)) << "the update window did not open";
    // The focused window is remembered so that a change of focus can show that the file dialog has
    // opened.
    const QString updateWindow = Xdotool({QStringLiteral("getwindowfocus")});
    ClickAt(update +
            SkinControl(QStringLiteral("skin_update_exe.ini"), QStringLiteral("Borwse")).center());
    ASSERT_TRUE(Poll(
        [&] {
            const QString focused = Xdotool({QStringLiteral("getwindowfocus")});
            // Empty output means no window was reported, which must not pass for the dialog.
            return !focused.isEmpty() && focused != updateWindow;
        },
        5000))
        << "no file dialog";
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), file});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    QPoint question(-1, -1);
    // The question's position is taken from the program's log, as the two numbers after "at": "at
    // 412,300" gives the point (412, 300). The minus signs are allowed for a window partly off the
    // screen.
    const QRegularExpression shown(
        QStringLiteral("\\[Hint\\] shown skin_message.ini at (-?\\d+),(-?\\d+)"));
    ASSERT_TRUE(Poll(
        [&] {
            const auto m = shown.match(Log());
            if (m.hasMatch())
                question = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
            return m.hasMatch();
        },
        5000))
        << Log().toStdString();
    ClickAt(question +
            SkinControl(QStringLiteral("skin_message.ini"), QStringLiteral("Ok")).center());

    ASSERT_TRUE(WaitForLog(QStringLiteral("[Loader] Firmware update is successful."), 30000))
        << Log().toStdString();
    // Success shows once the reset is sent; the mouse then comes back through hot-plug.
    EXPECT_TRUE(WaitForLog(QStringLiteral("connected, firmware 0.30"), 10000))
        << Log().toStdString();
    // The image went in loader reports of 263 bytes, and the mouse came back elsewhere.
    const auto log = root_->Transfers();
    // Only reports that went to the old node and were accepted at their full 263 bytes count.
    const auto loader = std::count_if(log.begin(), log.end(), [&](const Transfer& t) {
        return t.node == mouse && t.kind == 'S' && t.ReportId() == core::K8LoaderReportId &&
               t.size == core::kKind5LoaderReportSize && t.result == 263;
    });
    // At 256 image bytes a report, 16384 bytes need 64 reports. It is a lower bound because the
    // count does not look at what a report carries.
    EXPECT_GE(loader, 16384 / 256) << Show(Protocol(log, mouse));
    int back = -1;
    EXPECT_TRUE(Poll(
        [&] {
            back = MouseNode();
            // This rules out both the unplugged state, which is negative, and a return under the
            // old number.
            return back > mouse;
        },
        10000))
        << "the mouse did not come back on a new node";
    uint16_t version = 0;
    root_->Run([&] { version = k8_->Mouse()->Identity().versionNumber; });
    // The same version as the image was made with, shown in the log as 0.30.
    EXPECT_EQ(version, 0x0030);
    // The new node starts with an empty history, so the program must read the whole mouse again: 1
    // + 3 * 17 = 52 transfers.
    EXPECT_EQ(CheckInitialRead(WaitForProtocol(back, kInitialReadTransfers)), "");
    EXPECT_EQ(program_.state(), QProcess::Running);
}

}  // namespace
}  // namespace kernelpaths
