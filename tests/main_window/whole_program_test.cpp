// The program as a user runs it: harrow800 against harrow800-sim over the HID socket,
// under a private X server, with real pointer clicks; the mouse's memory is checked
// through the simulator's dump.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "core/ini_file.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/event_pump.h"
#include "sim/k8_firmware.h"
#include "skin/control_line.h"
#include "tests/main_window/main_window_fixture.h"

namespace mainwindow {
namespace {

const QString kProgram = QStringLiteral(HARROW_BIN_DIR "/harrow800");
const QString kSimulator = QStringLiteral(HARROW_BIN_DIR "/harrow800-sim");

// Waits for a condition that no event of this process announces (another process's
// files and output): a short timer keeps the wait looking.
bool Poll(const std::function<bool()>& condition, uint32_t timeoutMs) {
    QTimer tick;
    tick.start(20);
    return plat::WaitUntil(condition, timeoutMs);
}

// x, y, w, h of a control in a skin file of the build's data folder.
QRect SkinControl(const QString& iniFile, const QString& name) {
    const auto text = plat::ReadTextFile(BuildDataDir() / "skins" / iniFile.toStdString());
    if (!text)
        return {};
    const core::IniFile ini = core::IniFile::Parse(*text);
    for (const auto& [key, value] : ini.SectionEntries("BUTTONPOS")) {
        const ControlLine line = ParseControlLine(value);
        if (line.CreatesControl() && QString::fromStdString(line.name) == name)
            return QRect(line.values[0], line.values[1], line.values[2], line.values[3]);
    }
    return {};
}

class WholeProgram : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        if (!QFileInfo::exists(kProgram) || !QFileInfo::exists(kSimulator))
            GTEST_SKIP() << "harrow800 or harrow800-sim not built";
        xvfb_ = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb_.isEmpty() || xdotool_.isEmpty())
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        ASSERT_TRUE(dir_.isValid());
        ::mkdir(Path("run").toLocal8Bit().constData(), 0700);
        StartX();
    }
    void TearDown() override {
        for (QProcess* p : {&program_, &sim_, &x_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(2000);
            }
        }
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    void StartX() {
        for (int n = 140 + ::getpid() % 50; n < 240; ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            display_ = QStringLiteral(":%1").arg(n);
            x_.start(xvfb_, {display_, QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
            if (x_.waitForStarted(3000) &&
                Poll([&] { return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); },
                     5000))
                return;
            x_.kill();
            x_.waitForFinished(1000);
        }
        FAIL() << "no X display could be started";
    }

    QProcessEnvironment Env() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("run"));
        env.insert(QStringLiteral("HARROW_DEBUG"), QStringLiteral("1"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    QString Xdotool(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(Env());
        p.start(xdotool_, args);
        p.waitForFinished(5000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    void ClickAt(const QPoint& screen) {
        Xdotool({QStringLiteral("mousemove"), QString::number(screen.x()),
                 QString::number(screen.y())});
        Pump(100);
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        Pump(400);
    }
    static void Pump(uint32_t ms) {
        plat::WaitUntil([] { return false; }, ms);
    }

    std::vector<uint8_t> DumpMemory(const QString& name) {
        const QString file = Path(name);
        sim_.write(QStringLiteral("dump-memory %1\n").arg(file).toLocal8Bit());
        Poll([&] { return QFileInfo(file).size() == 65536; }, 3000);
        Pump(100);
        std::ifstream in(file.toStdString(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // Starts the simulator and the program and waits for the main window.
    void StartBoth() {
        const QString socket = Path("hid.sock");
        sim_.setProcessChannelMode(QProcess::MergedChannels);
        sim_.start(kSimulator, {QStringLiteral("--socket"), socket});
        ASSERT_TRUE(sim_.waitForStarted(5000));
        ASSERT_TRUE(Poll([&] { return QFileInfo::exists(socket); }, 5000));
        program_.setProcessEnvironment(Env());
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(kProgram, {QStringLiteral("--hid-socket"), socket,
                                  QStringLiteral("--config-dir"), Path("config")});
        ASSERT_TRUE(program_.waitForStarted(5000));
        ASSERT_TRUE(WaitForLog("ShowMainWindow(1, 1)", 15000)) << log_.toStdString();
        Pump(1500);
    }
    bool WaitForLog(const char* text, uint32_t timeoutMs) {
        return Poll(
            [&] {
                log_ += program_.readAll();
                return log_.contains(text);
            },
            timeoutMs);
    }
    // Top-left corner of the visible window with this title.
    QPoint WindowOrigin(const QString& title) {
        QString window;
        Poll(
            [&] {
                window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)})
                             .section(QLatin1Char('\n'), 0, 0);
                return !window.isEmpty();
            },
            5000);
        if (window.isEmpty())
            return {-1, -1};
        const QString geometry = Xdotool({QStringLiteral("getwindowgeometry"), window});
        const auto m =
            QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(geometry);
        return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
    }

    QTemporaryDir dir_;
    QByteArray log_;
    QString xvfb_, xdotool_, display_;
    QProcess x_, sim_, program_;
};

TEST_F(WholeProgram, ApplyByPointerClickWritesTheChangedReportRate) {
    const QString socket = Path("hid.sock");
    sim_.setProcessChannelMode(QProcess::MergedChannels);
    sim_.start(kSimulator, {QStringLiteral("--socket"), socket});
    ASSERT_TRUE(sim_.waitForStarted(5000));
    ASSERT_TRUE(Poll([&] { return QFileInfo::exists(socket); }, 5000));

    program_.setProcessEnvironment(Env());
    program_.setProcessChannelMode(QProcess::MergedChannels);
    program_.start(kProgram, {QStringLiteral("--hid-socket"), socket,
                              QStringLiteral("--config-dir"), Path("config")});
    ASSERT_TRUE(program_.waitForStarted(5000));
    QByteArray log;
    const bool shown = Poll(
        [&] {
            log += program_.readAll();
            return log.contains("ShowMainWindow(1, 1)");
        },
        15000);
    ASSERT_TRUE(shown) << log.toStdString();
    Pump(1500);

    const QString window = Xdotool({QStringLiteral("search"), QStringLiteral("--name"),
                                    QStringLiteral("QMX 800 Gaming Software Semaphore")})
                               .section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(window.isEmpty());
    const QString geometry = Xdotool({QStringLiteral("getwindowgeometry"), window});
    const QRegularExpression pos(QStringLiteral("Position: (\\d+),(\\d+)"));
    const auto m = pos.match(geometry);
    ASSERT_TRUE(m.hasMatch()) << geometry.toStdString();
    const QPoint origin(m.captured(1).toInt(), m.captured(2).toInt());

    const auto before = DumpMemory(QStringLiteral("before.bin"));
    ASSERT_EQ(before.size(), 65536u);
    const bool fastest = before[0] == 1;
    const QString rateCaption = fastest ? QStringLiteral("Report Rate 125 Caption")
                                        : QStringLiteral("Report Rate 1000 Caption");
    const uint8_t wanted = fastest ? 8 : 1;

    const QRect tab = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page1"));
    const QRect pagePos = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Page Pos"));
    const QRect rate = SkinControl(QStringLiteral("K8/skin_performance.ini"), rateCaption);
    const QRect apply = SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Apply"));
    ASSERT_FALSE(tab.isEmpty());
    ASSERT_FALSE(rate.isEmpty());
    ASSERT_FALSE(apply.isEmpty());
    ClickAt(origin + tab.center());
    ClickAt(origin + pagePos.topLeft() + rate.center());
    EXPECT_EQ(DumpMemory(QStringLiteral("previewed.bin")), before) << "only Apply writes";
    ClickAt(origin + apply.center());
    Pump(500);

    const auto after = DumpMemory(QStringLiteral("after.bin"));
    ASSERT_EQ(after.size(), 65536u);
    EXPECT_EQ(after[0], wanted);
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i != 0 && i != 46 && i != 47) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    log += program_.readAll();
    EXPECT_EQ(program_.state(), QProcess::Running) << log.toStdString();
}

// The local firmware update as a user does it: "Update Tool", "Borwse", a file typed into
// the file dialog, "Ok" on the question; the mouse restarts with the new firmware.
TEST_F(WholeProgram, LocalFirmwareUpdateByPointerClicks) {
    const auto image = sim::MakeK8FirmwareImage(16384, 0x0030);
    const QString file = Path("CB4L17-004-APP-ENC-V30.bin");
    ASSERT_TRUE(plat::WriteFileAtomic(file.toStdString(), image));
    StartBoth();

    const QPoint main = WindowOrigin(QStringLiteral("QMX 800 Gaming Software Semaphore"));
    ASSERT_NE(main, QPoint(-1, -1));
    ClickAt(main +
            SkinControl(QStringLiteral("skin_main.ini"), QStringLiteral("Update Tool")).center());
    const QPoint update = WindowOrigin(QStringLiteral("TFormUpdate"));
    ASSERT_NE(update, QPoint(-1, -1)) << "the update window did not open";
    // Nothing is pending (the program holds no image): the local file page shows.
    ClickAt(update +
            SkinControl(QStringLiteral("skin_update_exe.ini"), QStringLiteral("Borwse")).center());
    ASSERT_TRUE(Poll(
        [&] {
            return !Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--class"), QStringLiteral("harrow800")})
                        .isEmpty();
        },
        3000))
        << (log_ += program_.readAll()).toStdString();
    Pump(800);
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), file});
    Pump(300);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    const QPoint question = WindowOrigin(QStringLiteral("TFormHint"));
    ASSERT_NE(question, QPoint(-1, -1)) << log_.toStdString();
    ClickAt(question +
            SkinControl(QStringLiteral("skin_message.ini"), QStringLiteral("Ok")).center());

    ASSERT_TRUE(WaitForLog("[Loader] Firmware update is successful.", 30000)) << log_.toStdString();
    EXPECT_TRUE(log_.contains("[Loader] device back with firmware 0.30")) << log_.toStdString();
    // The window is usable again and closes.
    Pump(500);
    ClickAt(update +
            SkinControl(QStringLiteral("skin_update_exe.ini"), QStringLiteral("Close")).center());
    EXPECT_TRUE(Poll(
        [&] {
            return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), QStringLiteral("^TFormUpdate$")})
                .isEmpty();
        },
        3000))
        << (log_ += program_.readAll()).toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);
}

}  // namespace
}  // namespace mainwindow
