#pragma once
// Waiting in tests: for a condition with a deadline, never for a fixed time.
#include <QCoreApplication>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "platform/ui/event_pump.h"

namespace testsupport {

// Generous: it only matters when the condition never comes, and the machine may be busy.
constexpr uint32_t kDeadlineMs = 10000;

// Runs the event loop until done() holds or deadlineMs have passed; returns done().
// The condition is checked after every event and every few milliseconds besides, so a
// state that changes with time alone (a timer running down, another process's file)
// is seen too.
inline bool WaitFor(const std::function<bool()>& done, uint32_t deadlineMs = kDeadlineMs) {
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [] {});
    poll.start(5);
    return plat::WaitUntil(done, deadlineMs);
}

// Handles what is already queued (posted events, zero-time timers), without waiting; more
// passes also handle what those events queue in turn.
inline void Drain(int passes = 1) {
    for (int i = 0; i < passes; ++i)
        plat::ProcessMessages();
}

}  // namespace testsupport
