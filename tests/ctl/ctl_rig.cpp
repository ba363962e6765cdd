/*
 * Gives the test program a private session bus and runs harrow800ctl as a child process. A
 * dbus-daemon is started as a global gtest environment before the first test, and its address is
 * put both where BusAddress() reads it and into this process's environment, from which RunCtl's
 * children inherit it. If a step of that start fails, the address stays empty and tests can skip
 * on it. RunCtl keeps the event loop turning until the child ends, then hands back its exit code
 * and output. The command tables are plain data for tests to run through.
 */
#include "tests/ctl/ctl_rig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDBusConnection>
#include <QStandardPaths>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "platform/ui/event_pump.h"
#include "tests/support/test_app.h"

namespace ctltest {
namespace {

// The session bus of this test program. Anyone may connect (a test calls as another
// user); the service itself decides who may call it.
class PrivateBus : public ::testing::Environment {
public:
    // Each early return leaves address_ empty without failing anything. The folder is opened to
    // 0755 because QTemporaryDir makes it for its owner alone, and another user must be able to
    // reach the socket inside.
    void SetUp() override {
        TestApp();
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !dir_.isValid())
            return;
        ::chmod(dir_.path().toLocal8Bit().constData(), 0755);
        const QString socket = dir_.path() + QStringLiteral("/bus");
        const QString config = dir_.path() + QStringLiteral("/bus.conf");
        // EXTERNAL authentication takes the caller's user id from the socket, so a service can
        // tell users apart. The stream closes with the statement, before the daemon reads the
        // file.
        std::ofstream(config.toStdString())
            << "<busconfig><type>session</type><listen>unix:path=" << socket.toStdString()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        // Without --nofork the daemon would move to a process of its own, and TearDown would no
        // longer reach it through process_.
        process_.start(daemon, {QStringLiteral("--config-file=") + config,
                                QStringLiteral("--nofork"), QStringLiteral("--nopidfile")});
        if (!process_.waitForStarted(5000))
            return;
        QTimer poll;
        poll.start(10);
        // The chmod below needs the socket file to exist.
        if (!plat::WaitUntil([&] { return QFile::exists(socket); }, 5000))
            return;
        ::chmod(socket.toLocal8Bit().constData(), 0777);
        const QString address = QStringLiteral("unix:path=") + socket;
        // The socket file comes before the daemon listens on it: a busy machine shows that.
        const bool answers = plat::WaitUntil(
            [&] {
                // Qt hands back an existing connection when a name is used again, so a failed
                // "probe" has to be dropped before the next try can be a real one.
                const bool up = QDBusConnection::connectToBus(address, "probe").isConnected();
                QDBusConnection::disconnectFromBus("probe");
                return up;
            },
            5000);
        if (!answers)
            return;
        // Set last, when the bus has answered, so a non-empty address means a working bus.
        address_ = address;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    }
    // The state check covers a daemon that never started or has already ended.
    void TearDown() override {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(3000);
        }
    }
    QString address_;

private:
    // Members are destroyed in reverse order, so the process goes before the folder that holds its
    // socket.
    QTemporaryDir dir_;
    QProcess process_;
};

// gtest owns and deletes the environment; this pointer only borrows it. Registering during static
// initialisation puts it ahead of RUN_ALL_TESTS, as gtest requires.
PrivateBus* const kBus =
    static_cast<PrivateBus*>(::testing::AddGlobalTestEnvironment(new PrivateBus));

}  // namespace

// Meaningful only once SetUp has run, so ask from inside a test, not from a static initialiser.
QString BusAddress() {
    return kBus->address_;
}

QString CtlPath() {
    return QStringLiteral(HARROW_BIN_DIR "/harrow800ctl");
}

QString ProgramPath() {
    return QStringLiteral(HARROW_BIN_DIR "/harrow800");
}

// The DPI rows try both rules: 250 is in range but off the steps of 200, and 26200 is on the steps
// but one past the top.
const std::vector<BadInput>& BadInputs() {
    static const std::vector<BadInput> kBad = {
        {{"set", "dpi", "1", "250"}, 1, "200-26000 in steps of 200"},
        {{"set", "dpi", "1", "26200"}, 1, "200-26000 in steps of 200"},
        {{"set", "dpi", "6", "800"}, 1, "stage must be 1-5"},
        {{"set", "dpi", "1", "800", "--color", "red"}, 1, "RRGGBB"},
        {{"set", "dpi", "one", "800"}, 1, "two numbers"},
        {{"set", "rate", "500"}, 1, "1000, 2000, 4000, 8000 Hz"},
        {{"set", "light", "rainbow"}, 1, "effects: streamer, fade, marquee, breathe"},
        {{"set", "light", "dpi", "--color", "ff0000"}, 1, "has no colour"},
        {{"set", "light", "breathe", "--speed", "4"}, 1, "speed must be 0-3"},
        {{"set", "button", "4", "Teleport"}, 1, "Copy"},
        {{"set", "button", "9", "Copy"}, 1, "button must be 1-8"},
        {{"set", "button", "4", "key", "NoSuchKey"}, 1, "unknown key \"NoSuchKey\"; keys: A, B"},
        {{"set", "button", "4", "key", "Ctrl+F5"}, 1, "use \"combo Ctrl+F5\""},
        {{"set", "button", "4", "macro", "Nothing"}, 1, "no macro \"Nothing\""},
        // Some other button always keeps "Left Click", as on the page.
        {{"set", "button", "1", "Copy"}, 1, "AT LEAST ONE BUTTON MUST BE \"CLICK\""},
        {{"set", "volume", "3"}, 1, "set takes dpi"},
        {{"profile", "6"}, 1, "profile must be 1-5"},
        {{"show", "--profile", "0"}, 1, "--profile takes 1-5"},
        {{"import", "1", "/nonexistent.K8"}, 1, "not a profile file"},
        {{"teleport"}, 1, "commands: list, show, set"},
        {{"--frobnicate", "list"}, 1, "unknown option --frobnicate"},
        {{"show", "--profile"}, 1, "--profile needs a value"},
        {{"--hid-socket=", "list"}, 1, "--hid-socket needs a value"},
        {{"show", "--config-dir="}, 1, "--config-dir needs a value"},
        {{"show", "--sim-memory", ""}, 1, "--sim-memory needs a value"},
    };
    return kBad;
}

// The order matters. Button 2 takes the left click, so button 1 may give it up; button 2 is then
// the last one and is refused, until button 1 has it back.
const std::vector<BadInput>& LeftClickSteps() {
    static const std::vector<BadInput> kSteps = {
        {{"set", "button", "2", "MouseBtnLeft"}, 0, ""},
        {{"set", "button", "1", "Copy"}, 0, ""},
        {{"set", "button", "2", "Copy"}, 1, "AT LEAST ONE BUTTON MUST BE \"CLICK\""},
        {{"set", "button", "1", "MouseBtnLeft"}, 0, ""},
        {{"set", "button", "2", "Copy"}, 0, ""},
    };
    return kSteps;
}

// An exit code of -1 stands for a run that did not start, crashed or was killed at the timeout.
CtlRun RunCtl(const QStringList& args, const QStringList& environment, int timeoutMs) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        // Only the first "=" splits, so a value may contain more of them.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    // Done after the caller's entries so that LANG=C wins. LC_ALL would outrank LANG and has to
    // go.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.remove(QStringLiteral("LC_ALL"));
    process.setProcessEnvironment(env);
    process.start(CtlPath(), args);
    CtlRun run;
    if (!process.waitForStarted(5000))
        return run;
    // The event loop runs meanwhile: the window in this process answers the bus calls.
    QTimer poll;
    poll.start(10);
    const bool ended =
        plat::WaitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ended) {
        process.kill();
        process.waitForFinished(2000);
        // ADD_FAILURE marks the test as failed yet lets this function return a value, which an
        // ASSERT could not.
        ADD_FAILURE() << "harrow800ctl " << args.join(' ').toStdString() << " did not end";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

}  // namespace ctltest
