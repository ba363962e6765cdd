#pragma once
// A step that a test hands to whatever waits next: a modal window's loop, a transfer.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

#include "tests/support/wait_for.h"

namespace testsupport {

// Runs `work` once `ready` holds, from the event loop of whatever waits meanwhile. A step
// whose moment never comes fails the test after the deadline instead of polling on.
inline void When(const std::function<bool()>& ready, const std::function<void()>& work,
                 uint32_t deadlineMs = kDeadlineMs) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        const bool due = ready();
        if (!due && clock->elapsed() < deadlineMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (due)
            work();
        else
            ADD_FAILURE() << "a step's moment did not come within " << deadlineMs << " ms";
    });
    timer->start();
}

}  // namespace testsupport
