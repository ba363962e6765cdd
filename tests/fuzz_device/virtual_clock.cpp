// The event pump on a virtual clock, for the device fuzz targets: every pass of a wait
// handles the pending events without blocking and moves the clock on by a millisecond,
// so that transfer gaps and answer timeouts end at once instead of in real time while
// the code under test sees the same order of events. Stands in for the pump's source,
// which these targets do not link.
#include <QCoreApplication>
#include <QEventLoop>

#include "platform/ui/event_pump.h"

namespace plat {

namespace {
uint32_t g_now = 0;
bool* g_terminating = nullptr;
}  // namespace

uint32_t TickCount() {
    return g_now;
}

void ProcessMessages() {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool WaitUntil(const std::function<bool()>& condition, uint32_t timeoutMs) {
    const uint32_t start = g_now;
    while (!IsTerminating()) {
        if (condition())
            return true;
        if (g_now - start >= timeoutMs)
            break;
        ProcessMessages();
        ++g_now;
    }
    return condition();
}

bool IsTerminating() {
    return g_terminating != nullptr && *g_terminating;
}

void SetTerminating(bool terminating) {
    if (g_terminating != nullptr)
        *g_terminating = terminating;
}

void UseTerminationFlag(bool* flag) {
    g_terminating = flag;
}

}  // namespace plat
