// Built into every test program: a test that runs longer than its limit ends the program
// with a message. A modal window whose closing step failed otherwise waits in its loop
// until the ctest timeout (300 s); with this the failure shows in seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::chrono::seconds Limit() {
    if (const char* s = std::getenv("HARROW_TEST_WATCHDOG_SECONDS")) {
        const long v = std::strtol(s, nullptr, 10);
        if (v > 0)
            return std::chrono::seconds(v);
    }
#if defined(__SANITIZE_ADDRESS__)
    return std::chrono::seconds(180);  // the sanitizers slow every test several times
#else
    return std::chrono::seconds(30);  // three times the longest test here
#endif
}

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
            armed_ = true;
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
                std::fprintf(stderr,
                             "[ WATCHDOG ] %s still runs after %lld s (a modal window or a wait "
                             "whose step never came); ending the test program\n",
                             test_.c_str(), static_cast<long long>(limit_.count()));
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string test_;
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
