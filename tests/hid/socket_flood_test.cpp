// The program against a HID socket peer that announces device after device without end:
// the scans keep up, and a termination request still ends the program at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <filesystem>
#include <memory>
#include <string>

#include "core/hid_socket_frames.h"
#include "core/k8_ids.h"
#include "sim/k8_models.h"
#include "tests/support/short_temp_dir.h"
#include "tests/support/test_core_app.h"

namespace fs = std::filesystem;
namespace hs = core::hidsocket;

namespace {

const QString kProgram = QStringLiteral(HARROW_BIN_DIR "/harrow800");

// What the peer announces: devices no device class takes (another maker's), or receivers
// the program listens to, whose opens the peer never answers.
struct Flood {
    const char* name;
    bool receivers;
};

std::vector<uint8_t> AddedFrames(const Flood& flood, uint32_t first, int count) {
    static const std::vector<uint8_t> descriptor = sim::K8ReceiverReportDescriptor();
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        hs::Added a;
        a.handle = first + static_cast<uint32_t>(i);
        a.vendorId = flood.receivers ? core::MouseVendorId : 0x1234;
        a.productId = flood.receivers ? core::K8ReceiverProductId : static_cast<uint16_t>(a.handle);
        a.versionNumber = 0x0100;
        a.busAddress = a.handle;
        a.productName = "Flood device";
        a.reportDescriptor = descriptor;
        const auto frame = hs::EncodeAdded(a);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

class SocketFlood : public ::testing::TestWithParam<Flood> {
protected:
    void SetUp() override {
        TestCoreApp();
        ASSERT_TRUE(fs::exists(kProgram.toStdString())) << "build harrow800 first";
        root_ = ShortTempDir();
        ASSERT_FALSE(root_.empty());
        fs::create_directories(root_ / "run");
        ::chmod(root_.c_str(), 0700);
        ::chmod((root_ / "run").c_str(), 0700);
        ASSERT_TRUE(server_.listen(QString::fromStdString((root_ / "hid.sock").string())));
    }
    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(2000);
        }
        fs::remove_all(root_);
    }

    void Start() {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString((root_ / "run").string()));
        env.insert("XDG_STATE_HOME", QString::fromStdString((root_ / "state").string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HARROW_DEBUG", "1");
        program_.setProcessEnvironment(env);
        program_.start(kProgram, {"--hid-socket", server_.fullServerName(), "--config-dir",
                                  QString::fromStdString((root_ / "config").string())});
        ASSERT_TRUE(program_.waitForStarted(5000));
    }

    QLocalServer server_;
    QProcess program_;
    fs::path root_;
};

TEST_P(SocketFlood, TerminationEndsTheProgramWithinASecondDuringTheFlood) {
    Start();
    ASSERT_TRUE(server_.waitForNewConnection(10000)) << "the program did not connect";
    QLocalSocket* peer = server_.nextPendingConnection();
    const auto hello = hs::EncodeHello();
    peer->write(reinterpret_cast<const char*>(hello.data()), static_cast<qint64>(hello.size()));

    // Announce devices as fast as the program takes them, then ask it to end while the
    // announcements go on.
    uint32_t next = 1;
    QElapsedTimer clock;
    clock.start();
    QByteArray log;
    const auto feed = [&] {
        if (peer->state() == QLocalSocket::ConnectedState && peer->bytesToWrite() < (1 << 20)) {
            const auto frames = AddedFrames(GetParam(), next, 250);
            next += 250;
            peer->write(reinterpret_cast<const char*>(frames.data()),
                        static_cast<qint64>(frames.size()));
        }
        peer->waitForBytesWritten(5);
        peer->readAll();  // the program's requests go unanswered
        QCoreApplication::processEvents();
        log += program_.readAllStandardError();
    };
    // Two seconds at least and 5000 devices, so that the flood is in full swing, and a scan
    // after they came when the program gets to it.
    const auto scans = [&] { return log.count("[Unit1] 5555"); };
    while ((next <= 5000 || scans() < 2 || clock.elapsed() < 2000) && clock.elapsed() < 10000)
        feed();
    ASSERT_GT(next, 5000u) << "the program stopped taking frames";
    ASSERT_EQ(program_.state(), QProcess::Running) << log.toStdString();

    ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
    QElapsedTimer ending;
    ending.start();
    while (program_.state() != QProcess::NotRunning && ending.elapsed() < 10000) {
        feed();
        program_.waitForFinished(1);
    }
    const qint64 took = ending.elapsed();
    log += program_.readAllStandardError();
    ASSERT_EQ(program_.state(), QProcess::NotRunning);
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    EXPECT_LT(took, 1000) << next - 1 << " devices announced\n" << log.right(2000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Devices, SocketFlood,
                         ::testing::Values(Flood{"OtherDevices", false}, Flood{"Receivers", true}),
                         [](const auto& flood) { return std::string(flood.param.name); });

}  // namespace
