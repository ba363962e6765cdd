// Built into every test program: a test that runs longer than its limit ends the program
// with a message. A modal window whose closing step failed otherwise waits in its loop
// until the ctest timeout (300 s). A test that has failed gets only a few seconds more:
// a failed step inside a modal window ends in seconds, while a test that is merely slow
// on a busy machine keeps the long limit.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 3;  // the sanitizers slow every test several times
#else
constexpr int kSlowdown = 1;
#endif

std::chrono::seconds Limit() {
    if (const char* s = std::getenv("HARROW_TEST_WATCHDOG_SECONDS")) {
        const long v = std::strtol(s, nullptr, 10);
        if (v > 0)
            return std::chrono::seconds(v);
    }
    // Twelve times the longest test here when the machine is idle; still below ctest's 300 s.
    return std::chrono::seconds(kSlowdown == 1 ? 120 : 280);
}

// After a test's first failure.
constexpr std::chrono::seconds kAfterFailure(5 * kSlowdown);

// Watches one test at a time from its own thread, so that a UI thread stuck in a loop
// or a blocking call is caught too.
class Watchdog final : public testing::EmptyTestEventListener {
public:
    Watchdog() : limit_(Limit()), thread_([this] { Watch(); }) {}
    ~Watchdog() override {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void OnTestStart(const testing::TestInfo& info) override {
        {
            std::lock_guard lock(mutex_);
            test_ = std::string(info.test_suite_name()) + "." + info.name();
            deadline_ = std::chrono::steady_clock::now() + limit_;
            reason_ = "at its limit";
            armed_ = true;
        }
        wake_.notify_all();
    }
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed())
            return;
        {
            std::lock_guard lock(mutex_);
            const auto soon = std::chrono::steady_clock::now() + kAfterFailure;
            if (!armed_ || soon >= deadline_)
                return;
            deadline_ = soon;
            reason_ = "after its failure";
        }
        wake_.notify_all();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }

private:
    void Watch() {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            if (!armed_) {
                wake_.wait(lock);
                continue;
            }
            if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
                std::chrono::steady_clock::now() >= deadline_) {
                std::fflush(stdout);  // what the test printed so far, its failures first
                std::fprintf(stderr,
                             "[ WATCHDOG ] %s still runs %s (a modal window or a wait whose "
                             "step never came); ending the test program\n",
                             test_.c_str(), reason_);
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string test_;
    const char* reason_ = "";
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool quit_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

// gtest owns and deletes the listener at the end of the program.
const bool kInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    return true;
}();

}  // namespace
