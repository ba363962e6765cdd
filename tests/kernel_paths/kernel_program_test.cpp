// harrow800's hidraw backend on served nodes: the start, Apply, the mouse's own reports,
// the receiver, hot-plug, a firmware update and nodes that answer wrongly.
#include <QPoint>

#include "core/k8_ids.h"
#include "tests/kernel_paths/kernel_program.h"

namespace kernelpaths {
namespace {

TEST_F(KernelProgram, FirstStartReadsTheMouseThroughItsNode) {
    PlugBoth();
    const int mouse = MouseNode();
    const int receiver = ReceiverNode();
    ASSERT_GE(mouse, 0);
    ASSERT_GE(receiver, 0);
    StartProgram();
    const auto p = WaitForProtocol(mouse, kInitialReadTransfers);
    EXPECT_EQ(CheckInitialRead(p), "") << Log().toStdString();
    // The receiver is only listened to: nothing is sent to it.
    EXPECT_TRUE(Protocol(root_->Transfers(), receiver).empty());
    EXPECT_FALSE(Log().contains(QStringLiteral("failed:"))) << Log().toStdString();
    EXPECT_EQ(program_.state(), QProcess::Running);
}

}  // namespace
}  // namespace kernelpaths
