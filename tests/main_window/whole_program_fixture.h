#pragma once
// The program as a user runs it: harrow800 against harrow800-sim over the HID socket,
// under a private X server, driven by real pointer clicks (xdotool).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "core/ini_file.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/event_pump.h"
#include "skin/control_line.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/platform_x11/xvfb_server.h"

namespace mainwindow {

const QString kProgram = QStringLiteral(HARROW_BIN_DIR "/harrow800");
const QString kSimulator = QStringLiteral(HARROW_BIN_DIR "/harrow800-sim");

// Waits for a condition that no event of this process announces (another process's
// files and output): a short timer keeps the wait looking.
inline bool Poll(const std::function<bool()>& condition, uint32_t timeoutMs) {
    QTimer tick;
    tick.start(20);
    return plat::WaitUntil(condition, timeoutMs);
}

// x, y, w, h of a control in a skin file of the build's data folder.
inline QRect SkinControl(const QString& iniFile, const QString& name) {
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
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (!XvfbServer::Available() || xdotool_.isEmpty())
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        ASSERT_TRUE(dir_.isValid());
        ::mkdir(Path("run").toLocal8Bit().constData(), 0700);
        StartX();
    }
    void TearDown() override {
        for (QProcess* p : {&program_, &sim_, &tray_}) {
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
        if (!x_.Start(QStringLiteral("1280x800x24")))
            FAIL() << "no X display could be started";
        display_ = x_.Display();
    }

    QProcessEnvironment Env() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("run"));
        env.insert(QStringLiteral("HARROW_DEBUG"), QStringLiteral("1"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        for (auto it = envOverrides_.cbegin(); it != envOverrides_.cend(); ++it)
            env.insert(it.key(), it.value());
        return env;
    }

    QString Xdotool(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(Env());
        p.start(xdotool_, args);
        p.waitForFinished(5000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    // The X server delivers the press and release to the program in order after the
    // pointer has arrived, so a later click is handled after an earlier one.
    void ClickAt(const QPoint& screen) {
        const QString x = QString::number(screen.x()), y = QString::number(screen.y());
        Xdotool({QStringLiteral("mousemove"), x, y});
        const QString at = QStringLiteral("x:%1 y:%2 ").arg(x, y);
        EXPECT_TRUE(Poll(
            [&] { return Xdotool({QStringLiteral("getmouselocation")}).startsWith(at); }, 5000))
            << "the pointer did not reach " << at.toStdString();
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    // The simulator answers "ok" once the dump is written.
    std::vector<uint8_t> DumpMemory(const QString& name) {
        const QString file = Path(name);
        QFile::remove(file);
        simOutput_ += sim_.readAll();
        const qsizetype answered = simOutput_.count("ok\n");
        sim_.write(QStringLiteral("dump-memory %1\n").arg(file).toLocal8Bit());
        EXPECT_TRUE(Poll(
            [&] {
                simOutput_ += sim_.readAll();
                return simOutput_.count("ok\n") > answered;
            },
            5000))
            << simOutput_.toStdString();
        std::ifstream in(file.toStdString(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // Visible windows of a process, each with its geometry.
    std::vector<std::pair<QString, QRect>> WindowsOf(qint64 pid) {
        std::vector<std::pair<QString, QRect>> out;
        const QStringList ids = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--pid"), QString::number(pid)})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QRegularExpression re(
            QStringLiteral("Position: (-?\\d+),(-?\\d+).*Geometry: (\\d+)x(\\d+)"),
            QRegularExpression::DotMatchesEverythingOption);
        for (const QString& id : ids) {
            const auto m = re.match(Xdotool({QStringLiteral("getwindowgeometry"), id}));
            if (m.hasMatch())
                out.push_back({id, QRect(m.captured(1).toInt(), m.captured(2).toInt(),
                                         m.captured(3).toInt(), m.captured(4).toInt())});
        }
        return out;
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
    // Where the program says the message box with this skin is shown.
    QPoint MessageBoxOrigin(const QString& skin) {
        QPoint at(-1, -1);
        const QRegularExpression re(
            QStringLiteral("\\[Hint\\] shown %1 at (-?\\d+),(-?\\d+)").arg(skin));
        Poll(
            [&] {
                log_ += program_.readAll();
                QRegularExpressionMatch last;
                for (auto it = re.globalMatch(QString::fromUtf8(log_)); it.hasNext();)
                    last = it.next();
                if (last.hasMatch())
                    at = QPoint(last.captured(1).toInt(), last.captured(2).toInt());
                return last.hasMatch();
            },
            5000);
        return at;
    }
    // The visible window of the program that has the keyboard focus, if it is not `other`.
    bool FocusedWindowIsNot(const QString& other) {
        const QString focused = Xdotool({QStringLiteral("getwindowfocus")});
        return !focused.isEmpty() && focused != other &&
               Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--class"), QStringLiteral("harrow800")})
                   .split(QLatin1Char('\n'))
                   .contains(focused);
    }

    QByteArray log_;
    // Variables the program gets on top of the usual ones.
    QMap<QString, QString> envOverrides_;

    QTemporaryDir dir_;
    QString xdotool_, display_;
    XvfbServer x_;  // before the programs: it ends after them
    QProcess sim_, program_, tray_;
    QByteArray simOutput_;
};

// Where the program says a menu of that name is shown: its top-left and item height.
inline bool MenuShown(const QByteArray& log, const QString& name, QPoint* at, int* itemHeight) {
    const QRegularExpression re(QStringLiteral("\\[Menu\\] shown %1 at (-?\\d+),(-?\\d+) size "
                                               "\\d+x\\d+ item (\\d+)")
                                    .arg(name));
    QRegularExpressionMatch last;
    for (auto it = re.globalMatch(QString::fromUtf8(log)); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return false;
    *at = QPoint(last.captured(1).toInt(), last.captured(2).toInt());
    *itemHeight = last.captured(3).toInt();
    return true;
}

}  // namespace mainwindow
