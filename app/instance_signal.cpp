/*
 * Passes a later start's wish to the instance already running, and decides the exit code of a
 * start that opens no window. The socket role comes first: only a start that finds itself second
 * sends anything. A close request escalates from asking, through waiting, to ending the process,
 * unless the running instance refuses. A show request is sent once and never forces anything.
 */
#include "app/instance_signal.h"

#include <cstdio>

#include "app/debug_log.h"
#include "host/instance_messages.h"
#include "platform/system/single_instance.h"
#include "platform/ui/event_pump.h"

namespace {

constexpr uint32_t kCloseAnswerTimeoutMs = 1000;
constexpr uint32_t kDestroyWaitMs = 5000;
constexpr uint32_t kShowGraceMs = 200;

}  // namespace

void SignalRunningInstance(plat::SingleInstance& instance, const CommandLine& commandLine) {
    if (commandLine.destroy) {
        const uint16_t code = commandLine.destroyDelete ? DeleteCommandCode : PlainCommandCode;
        // A failed send has two meanings. A refusal ends the attempt and leaves the other process
        // alone; any other failure is logged and still leads to the wait below.
        if (!instance.Send(kMsgClose, code, MessageGuard, kCloseAnswerTimeoutMs)) {
            if (instance.LastSendRefused()) {
                // Ending it now could leave the mouse without firmware.
                std::fprintf(stderr,
                             "harrow800: the running instance is updating the mouse's firmware "
                             "and cannot be ended now; try again when the update has finished\n");
                return;
            }
            DebugLog(QStringLiteral("[Unit1] running instance did not take the close request"));
        }
        // An accepted request also waits here, up to 5 seconds, and the other process is
        // terminated only if it outlasts that.
        if (!instance.WaitForFirstToEnd(kDestroyWaitMs)) {
            DebugLog(QStringLiteral("[Unit1] running instance (pid %1) terminated")
                         .arg(instance.FirstPid()));
            instance.TerminateFirst();
        }
        return;
    }
    if (!instance.Send(kMsgShow, PlainCommandCode, MessageGuard, kCloseAnswerTimeoutMs) &&
        instance.LastSendRefused()) {
        // Only harrow800ctl refuses "show": it has the mouse open for a moment.
        std::fprintf(stderr,
                     "harrow800: harrow800ctl is using the mouse; start harrow800 again "
                     "when it has finished\n");
        return;
    }
    // The predicate never holds, so the wait is meant to last its full 200 ms.
    plat::WaitUntil([] { return false; }, kShowGraceMs);
}

// Gives 0 after signalling a running instance or when Destroy finds none, and 1 when this start
// would have needed a window.
int RunWithoutWindow(const CommandLine& commandLine, const QString& whyNoDisplay) {
    plat::SingleInstance instance(kInstanceName, [](const QString& line) { DebugLog(line); });
    if (instance.Acquire() == plat::SingleInstance::Role::Second) {
        SignalRunningInstance(instance, commandLine);
        return 0;
    }
    if (commandLine.destroy)
        return 0;  // nothing runs that could be ended
    std::fprintf(stderr, "harrow800: cannot show a window: %s\n",
                 whyNoDisplay.toLocal8Bit().constData());
    return 1;
}
