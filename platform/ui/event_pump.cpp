#include "platform/ui/event_pump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace plat {

namespace {
// The termination flag of the current process state (host/process_state.h), which binds
// it; the pump keeps no flag of its own. Touched on the UI thread only.
bool* g_terminating = nullptr;
}  // namespace

uint32_t TickCount() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);
}

void ProcessMessages() {
    if (QCoreApplication::instance() == nullptr)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool WaitUntil(const std::function<bool()>& condition, uint32_t timeoutMs) {
    if (condition())
        return true;
    if (QCoreApplication::instance() == nullptr)
        return condition();
    const uint32_t start = TickCount();
    QEventLoop loop;
    // The wake-up timer ends the blocking wait at the deadline; every other event also
    // returns from processEvents so the condition is checked after each one.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [] {});
    deadline.start(static_cast<int>(timeoutMs));
    while (!IsTerminating()) {
        if (condition())
            return true;
        if (static_cast<uint32_t>(TickCount() - start) >= timeoutMs)
            break;
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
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
