/*
 * Runs the built program as a separate process against served device nodes and a private X
 * display, and gives tests the means to watch and steer it. SetUp brings up the nodes, the models
 * and the display; a test then plugs devices in and starts the program. What the program does is
 * seen in its merged output and in the node's transfer log, and it is steered by pointer moves and
 * clicks sent with xdotool. The free functions filter, print and check that transfer log. Nearly
 * every wait goes through Poll.
 */
#include "tests/kernel_paths/kernel_program.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include "core/ini_file.h"
#include "core/k8_ids.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/event_pump.h"
#include "skin/control_line.h"
#include "tests/support/test_core_app.h"

namespace kernelpaths {

namespace {

const QString kProgram = QStringLiteral(HARROW_BIN_DIR "/harrow800");

}  // namespace

bool Poll(const std::function<bool()>& condition, uint32_t timeoutMs) {
    QTimer tick;
    // The timer makes an event every 20 ms, so a wait that sleeps until the next event still tests
    // the condition when nothing else happens.
    tick.start(20);
    return plat::WaitUntil(condition, timeoutMs);
}

// The first entry that creates a control of this name wins. An unreadable file and an unknown name
// both give an empty rectangle, so a caller should check for that before it clicks.
QRect SkinControl(const QString& iniFile, const QString& name) {
    const auto text = plat::ReadTextFile(std::filesystem::path(HARROW_BUILD_DATA_DIR) / "skins" /
                                         iniFile.toStdString());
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

// Keeps one node's transfers in order, without the preview reports sent and the LED colours read.
// Those would otherwise sit between the steps and shift the positions CheckInitialRead counts on.
std::vector<Transfer> Protocol(const std::vector<Transfer>& log, int node) {
    std::vector<Transfer> out;
    for (const auto& t : log) {
        if (t.node != node)
            continue;
        if ((t.kind == 'S' && t.ReportId() == core::K8PreviewReportId) ||
            (t.kind == 'G' && t.ReportId() == core::K8LedColorsReportId))
            continue;
        out.push_back(t);
    }
    return out;
}

std::string Show(const std::vector<Transfer>& log) {
    std::string text;
    for (const auto& t : log) {
        // A 64-byte write of report 4 with second byte 1 that succeeded is shown as "W4/1(64)=64".
        text += t.kind + std::to_string(t.ReportId());
        if (t.kind == 'W' && t.bytes.size() > 1)
            text += "/" + std::to_string(t.bytes[1]);
        text += "(" + std::to_string(t.size) + ")=" + std::to_string(t.result) + " ";
    }
    return text;
}

// Returns an empty string when the log starts with the expected sequence, otherwise what is wrong
// and the whole log. The sequence is one command and then 17 reads of three transfers each, so
// indexes 0 to 51 are used and the minimum count must be at least 52.
std::string CheckInitialRead(const std::vector<Transfer>& p) {
    if (p.size() < kInitialReadTransfers)
        return "only " + std::to_string(p.size()) + " transfers: " + Show(p);
    std::vector<uint8_t> command(core::K8CommandReportLength, 0);
    command[0] = core::K8CommandReportId;
    command[1] = core::K8CommandStatus;
    if (p[0].kind != 'W' || p[0].bytes != command || p[0].result != 64)
        return "not command 1 first: " + Show(p);
    for (int r = 0; r < 17; ++r) {
        // Read 0 takes 48 bytes at address 0. Reads 1 to 16 take 256 bytes each from 0xE000 to
        // 0xEF00, which covers 4096 bytes without a gap.
        const uint16_t address = r == 0 ? 0x0000 : static_cast<uint16_t>(0xE000 + 256 * (r - 1));
        const uint16_t count = r == 0 ? 48 : 256;
        const Transfer& request = p[1 + 3 * r];
        const Transfer& ready = p[2 + 3 * r];
        const Transfer& data = p[3 + 3 * r];
        // Both numbers go low byte first: read 2 has address 0xE100 and count 256, so the bytes
        // after the id are 00 E1 00 01.
        const std::vector<uint8_t> want = {
            core::K8ReadRequestReportId, static_cast<uint8_t>(address & 0xFF),
            static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(count & 0xFF),
            static_cast<uint8_t>(count >> 8)};
        const std::string at = " at read " + std::to_string(r) + ": " + Show(p);
        if (request.kind != 'S' || request.bytes != want || request.result != 5)
            return "wrong read request" + at;
        // The first poll must already say ready. A second one would take the place of the data
        // transfer and fail the next check.
        if (ready.kind != 'G' || ready.ReportId() != core::K8ReadyReportId || ready.size != 2 ||
            ready.result != 2 || ready.bytes.size() != 2 || ready.bytes[1] != 1)
            return "wrong ready poll" + at;
        if (data.kind != 'G' || data.ReportId() != core::K8MemoryDataReportId ||
            data.size != 1 + core::K8MemoryDataLength || data.result != 261)
            return "wrong data read" + at;
    }
    return {};
}

void KernelProgram::SetUp() {
    TestCoreApp();
    // What the machine lacks skips the test; what should work once those checks have passed fails
    // it.
    if (const QString why = kernelnodes::DeviceRoot::Unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    if (!QFileInfo::exists(kProgram))
        GTEST_SKIP() << "harrow800 not built";
    xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (!XvfbServer::Available() || xdotool_.isEmpty())
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    ASSERT_TRUE(dir_.isValid());
    ::mkdir(Path(QStringLiteral("run")).toLocal8Bit().constData(), 0700);
    root_ = std::make_unique<kernelnodes::DeviceRoot>();
    QString error;
    ASSERT_TRUE(root_->Start(Root(), &error)) << error.toStdString();
    k8_ = std::make_unique<sim::K8System>();
    ASSERT_TRUE(x_.Start(QStringLiteral("1280x800x24"))) << "no X display could be started";
}

void KernelProgram::TearDown() {
    // The program is asked to end, killed after three seconds if it has not, and waited for again.
    // It should be gone before its last output is read and its nodes are taken down.
    if (program_.state() != QProcess::NotRunning) {
        program_.terminate();
        if (!program_.waitForFinished(3000))
            program_.kill();
        program_.waitForFinished(2000);
    }
    // A sanitized build's program says here what it found.
    const QString log = Log();
    EXPECT_FALSE(log.contains(QStringLiteral("ERROR: AddressSanitizer")) ||
                 log.contains(QStringLiteral("runtime error:")))
        << log.toStdString();
    // The nodes go before the models they serve.
    root_.reset();
    k8_.reset();
}

QProcessEnvironment KernelProgram::Env() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x_.Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("run")));
    env.insert(QStringLiteral("HARROW_DEBUG"), QStringLiteral("1"));
    env.insert(QStringLiteral("HARROW_TEST_DEVICE_ROOT"), Root());
    // Removed so that the program does not find the desktop session's Wayland display beside the
    // test's X display.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Inserted last, so a test's own values replace the ones above.
    for (auto it = extraEnv_.begin(); it != extraEnv_.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

void KernelProgram::PlugBoth() {
    // Node numbers follow the order of plugging, so on a fresh root the mouse is node 0 and the
    // receiver node 1.
    root_->Plug(k8_->Mouse());
    root_->Plug(k8_->Receiver());
}

void KernelProgram::StartProgram(const QStringList& extra) {
    program_.setProcessEnvironment(Env());
    // Log() reads standard output alone, so the error channel has to be merged into it.
    program_.setProcessChannelMode(QProcess::MergedChannels);
    program_.start(
        kProgram,
        QStringList{QStringLiteral("--config-dir"), Path(QStringLiteral("config"))} + extra);
    ASSERT_TRUE(program_.waitForStarted(5000));
    ASSERT_TRUE(WaitForLog(QStringLiteral("ShowMainWindow(1, 1)"))) << Log().toStdString();
}

QString KernelProgram::Log() {
    // Reading empties the process's buffer, so the bytes are collected. Decoding the whole
    // collection each time keeps a character split between two reads intact.
    log_ += program_.readAll();
    return QString::fromUtf8(log_);
}

bool KernelProgram::WaitForLog(const QString& text, uint32_t timeoutMs) {
    // The whole log so far is searched, so text that was logged earlier ends the wait at once.
    return Poll([&] { return Log().contains(text); }, timeoutMs);
}

std::vector<uint8_t> KernelProgram::Memory() const {
    std::vector<uint8_t> memory;
    root_->Run([&] { memory = k8_->Memory(); });
    return memory;
}

// Returns what is there when the time is up, which may be fewer than n, and it may also be more.
// The caller has to check the size.
std::vector<Transfer> KernelProgram::WaitForProtocol(int node, std::size_t n, uint32_t timeoutMs) {
    std::vector<Transfer> p;
    Poll(
        [&] {
            p = Protocol(root_->Transfers(), node);
            return p.size() >= n;
        },
        timeoutMs);
    return p;
}

QString KernelProgram::Xdotool(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(Env());
    p.start(xdotool_, args);
    p.waitForFinished(5000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

void KernelProgram::ClickAt(const QPoint& screen) {
    const QString x = QString::number(screen.x()), y = QString::number(screen.y());
    Xdotool({QStringLiteral("mousemove"), x, y});
    // The space at the end matters: without it, a wait for y:3 would also accept y:34.
    const QString at = QStringLiteral("x:%1 y:%2 ").arg(x, y);
    EXPECT_TRUE(
        Poll([&] { return Xdotool({QStringLiteral("getmouselocation")}).startsWith(at); }, 5000))
        << "the pointer did not reach " << at.toStdString();
    // The click goes to wherever the pointer is, which is why its arrival is awaited first.
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

QPoint KernelProgram::WindowOrigin(const QString& title) {
    QString window;
    Poll(
        [&] {
            // The title is used as a regular expression anchored at both ends, so special
            // characters in it need escaping. If several windows match, the first line of the
            // output is taken.
            window = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)})
                         .section(QLatin1Char('\n'), 0, 0);
            return !window.isEmpty();
        },
        10000);
    if (window.isEmpty())
        return {-1, -1};
    // Text such as "Position: 100,50" gives the point (100, 50). The pattern has no minus sign, so
    // a window placed at a negative position is answered with (-1, -1), like one that was not
    // found.
    const auto m = QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)"))
                       .match(Xdotool({QStringLiteral("getwindowgeometry"), window}));
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
}

}  // namespace kernelpaths
