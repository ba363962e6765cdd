#include "platform/ui/event_pump.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <memory>

#include "platform/ui/posted_message.h"
#include "tests/support/test_app.h"

namespace {

// User plus system time of the whole process, other threads included; only the difference between
// two calls is of use.
double ProcessCpuMs() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
}

TEST(WaitUntil, SleepsInsteadOfSpinning) {
    TestApp();
    QElapsedTimer wall;
    const double cpu0 = ProcessCpuMs();
    wall.start();
    EXPECT_FALSE(plat::WaitUntil([] { return false; }, 300));
    const double cpuMs = ProcessCpuMs() - cpu0;
    const qint64 wallMs = wall.elapsed();
    // Ten milliseconds of slack below the 300 asked for allow for timer rounding; the upper bound
    // is wide for a loaded machine.
    EXPECT_GE(wallMs, 290);
    EXPECT_LT(wallMs, 1500);
    // A spinning wait burns about its whole wall time.
    EXPECT_LT(cpuMs, wallMs * 0.25) << "cpu " << cpuMs << " ms over " << wallMs << " ms";
}

TEST(WaitUntil, EndsWhenAnEventMakesTheConditionTrue) {
    TestApp();
    bool done = false;
    // The timer can fire only if the wait dispatches events. Ending well under the 5000 ms limit
    // shows that the condition is checked again after an event.
    QTimer::singleShot(30, [&done] { done = true; });
    QElapsedTimer wall;
    wall.start();
    EXPECT_TRUE(plat::WaitUntil([&done] { return done; }, 5000));
    EXPECT_LT(wall.elapsed(), 1000);
}

// Keeps the latest message and a count, so a test can tell no delivery from one delivery.
class Recorder : public plat::MessageReceiver {
public:
    bool WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        last = {message, wParam, lParam};
        ++count;
        return true;
    }
    struct Msg {
        uint32_t m;
        uintptr_t w;
        intptr_t l;
    } last{};
    int count = 0;
};

TEST(PostMessage, ArrivesLaterThroughTheLoopAndEndsAWait) {
    TestApp();
    Recorder r;
    plat::PostMessage(&r, 1137, 0x5A17, 0x4B38D1E5);
    EXPECT_EQ(r.count, 0) << "posting never calls the receiver directly";
    EXPECT_TRUE(plat::WaitUntil([&r] { return r.count == 1; }, 2000));
    EXPECT_EQ(r.last.m, 1137u);
    EXPECT_EQ(r.last.w, 0x5A17u);
    EXPECT_EQ(r.last.l, 0x4B38D1E5);
}

TEST(PostMessage, MessagesForADeletedReceiverAreDropped) {
    TestApp();
    auto r = std::make_unique<Recorder>();
    plat::PostMessage(r.get(), 1138, 1, 2);
    // The receiver dies while its message is still queued; the next pump must not call into it.
    // Getting to the end without a crash is the result checked.
    r.reset();
    plat::ProcessMessages();
    plat::PostMessage(nullptr, 1138, 1, 2);
    plat::ProcessMessages();
    SUCCEED();
}

TEST(TickCount, IsTheMonotonicClockCutTo32Bits) {
    TestApp();
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    const uint32_t tick = plat::TickCount();
    // Unsigned subtraction stays right across the 32-bit wrap: from 0xFFFFFFFE to 3 it gives 5.
    // The tick is read second, so the difference is small and not negative.
    EXPECT_LT(static_cast<uint32_t>(tick - static_cast<uint32_t>(ms)), 50u);
    const uint32_t t0 = plat::TickCount();
    plat::WaitUntil([] { return false; }, 50);
    const uint32_t elapsed = plat::TickCount() - t0;
    EXPECT_GE(elapsed, 45u);
    EXPECT_LT(elapsed, 1000u);
}

TEST(WaitUntil, EndsAtOnceWhenTerminating) {
    TestApp();
    bool terminating = false;  // what a process state binds
    plat::UseTerminationFlag(&terminating);
    plat::SetTerminating(true);
    EXPECT_TRUE(terminating);
    QElapsedTimer wall;
    wall.start();
    plat::WaitUntil([] { return false; }, 2000);
    plat::UseTerminationFlag(nullptr);
    EXPECT_LT(wall.elapsed(), 500);
    EXPECT_FALSE(plat::IsTerminating());
}

}  // namespace
