// harrow800-sim as a separate process, driven through its control lines.
#include <gtest/gtest.h>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>

#include "platform/hid/hid_controller.h"
#include "platform/hid/socket_bus.h"
#include "platform/system/atomic_file.h"
#include "tests/support/echo_model.h"
#include "tests/support/test_core_app.h"

namespace {

// Starts the tool with a socket path, connects a controller to it and follows the device count as
// control lines go to the tool's standard input. Each line must end in a newline.
TEST(SimTool, ServesTheModelsAndFollowsControlLines) {
    TestCoreApp();
    const QString exe = QStringLiteral(HARROW_BIN_DIR "/harrow800-sim");
    if (!QFileInfo::exists(exe))
        GTEST_SKIP() << "harrow800-sim not built";
    QTemporaryDir dir;
    const QString path = TempSocketPath(dir);
    QProcess sim;
    sim.start(exe, {QStringLiteral("--socket"), path});
    ASSERT_TRUE(sim.waitForStarted(5000));
    // A started process need not be listening yet; the socket file shows that it has got that far.
    ASSERT_TRUE(plat::WaitUntil([&] { return QFileInfo::exists(path); }, 5000));

    plat::HidController controller(std::make_unique<plat::SocketBus>(path));
    ASSERT_TRUE(controller.Enumerate());
    // The mouse and its receiver.
    const int present = 2;
    // The count is polled here and after each command, since the changes come from another process
    // and take time to arrive.
    EXPECT_TRUE(plat::WaitUntil([&] { return controller.Count() == present; }, 2000));

    sim.write("unplug\n");
    EXPECT_TRUE(plat::WaitUntil([&] { return controller.Count() == 0; }, 2000));
    sim.write("plug\n");
    EXPECT_TRUE(plat::WaitUntil([&] { return controller.Count() == present; }, 2000));
    // A model's own presence changes reach the client too.
    sim.write("wireless\n");
    // Only the mouse leaves the bus when it goes wireless, so one of the two devices remains.
    EXPECT_TRUE(plat::WaitUntil([&] { return controller.Count() == present - 1; }, 2000));
    sim.write("wired\n");
    EXPECT_TRUE(plat::WaitUntil([&] { return controller.Count() == present; }, 2000));
    // An unknown command is answered on standard output and does not end the tool, which still
    // obeys quit afterwards.
    sim.write("no-such-command\n");
    EXPECT_TRUE(plat::WaitUntil(
        [&] { return sim.readAllStandardOutput().contains("unknown command"); }, 2000));
    sim.write("quit\n");
    EXPECT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
    // The server's end closes the connection: every device counts as removed.
    EXPECT_TRUE(plat::WaitUntil([&] { return controller.Count() == 0; }, 2000));
}

// --memory FILE: the mouse starts from the file, as the program's own simulated mouse does.
TEST(SimTool, StartsFromTheMemoryFileItIsGiven) {
    TestCoreApp();
    const QString exe = QStringLiteral(HARROW_BIN_DIR "/harrow800-sim");
    if (!QFileInfo::exists(exe))
        GTEST_SKIP() << "harrow800-sim not built";
    QTemporaryDir dir;
    const std::filesystem::path memory = dir.filePath(QStringLiteral("mouse.bin")).toStdString();
    // Filled with one value except for a marker byte at 0x1234, so a shifted or partly loaded
    // image would differ from it.
    std::vector<uint8_t> image(65536, 0xFF);
    image[0x1234] = 0x5A;
    // Written before the tool starts, because the memory is loaded from the file at the start.
    ASSERT_TRUE(plat::WriteFileAtomic(memory, image));
    const QString path = TempSocketPath(dir);
    QProcess sim;
    sim.start(exe, {QStringLiteral("--socket"), path, QStringLiteral("--memory"),
                    QString::fromStdString(memory.string())});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(plat::WaitUntil([&] { return QFileInfo::exists(path); }, 5000));
    const QString dump = dir.filePath(QStringLiteral("dump.bin"));
    sim.write(QStringLiteral("dump-memory %1\n").arg(dump).toLocal8Bit());
    // Nothing is connected to this timer. It only wakes the event loop every 20 ms, as a file
    // written by another process causes no event here.
    QTimer poll;
    poll.start(20);
    // Waits for the full size and not just for the file, which may exist before it is complete. A
    // new QFileInfo is made each time because the class caches what it has read.
    ASSERT_TRUE(plat::WaitUntil([&] { return QFileInfo(dump).size() == 65536; }, 3000));
    EXPECT_EQ(plat::ReadWholeFile(dump.toStdString()).value_or(std::vector<uint8_t>{}), image);
    sim.write("quit\n");
    // The tool has to be gone before its memory file is compared, so that a store at its end would
    // be seen too.
    EXPECT_TRUE(sim.waitForFinished(5000));
    // Nothing was written to the mouse, so its file is as it was.
    EXPECT_EQ(plat::ReadWholeFile(memory).value_or(std::vector<uint8_t>{}), image);
}

// Without a socket path the tool ends by itself with exit code 2, which sets it apart from the 0
// after quit.
TEST(SimTool, RefusesAMissingSocketPath) {
    const QString exe = QStringLiteral(HARROW_BIN_DIR "/harrow800-sim");
    if (!QFileInfo::exists(exe))
        GTEST_SKIP() << "harrow800-sim not built";
    QProcess sim;
    sim.start(exe, {});
    // Waits directly on the process, so this test needs no application object or event loop.
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 2);
}

}  // namespace
