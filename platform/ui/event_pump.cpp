#include "platform/ui/event_pump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace plat {

namespace {
bool g_ownFlag = false;
// The process state above installs its own flag; until it does, the pump's own stands in.
bool* g_terminating = &g_ownFlag;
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
    while (!*g_terminating) {
        if (condition())
            return true;
        if (static_cast<uint32_t>(TickCount() - start) >= timeoutMs)
            break;
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return condition();
}

bool IsTerminating() {
    return *g_terminating;
}
void SetTerminating(bool terminating) {
    *g_terminating = terminating;
}
void UseTerminationFlag(bool* flag) {
    g_terminating = flag != nullptr ? flag : &g_ownFlag;
}

}  // namespace plat
