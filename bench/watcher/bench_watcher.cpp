// The CPU the program watchers cost while nothing starts: an event loop with no watcher
// (what the program does with no profile linked), the /proc scan at its rate, and the
// X11 watcher when DISPLAY names a server. Each runs for the given seconds and is
// reported as CPU milliseconds per minute. Prints figures; asserts nothing.
//   bench_watcher [seconds]
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

#include "platform/system/window_watcher.h"
#include "platform/ui/event_pump.h"

namespace {

double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

void Measure(const char* what, plat::WindowWatcher* watcher, int seconds) {
    int reports = 0;
    if (watcher != nullptr && !watcher->Start([&](const plat::NewProgram&) { ++reports; })) {
        std::printf("%-28s cannot start\n", what);
        return;
    }
    const double before = CpuMs();
    QElapsedTimer wall;
    wall.start();
    plat::WaitUntil([] { return false; }, static_cast<uint32_t>(seconds) * 1000);
    const double cpu = CpuMs() - before;
    const double minutes = wall.elapsed() / 60000.0;
    if (watcher != nullptr)
        watcher->Stop();
    std::printf("%-28s %8.2f ms CPU per minute (%d new programs seen)\n", what, cpu / minutes,
                reports);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    Measure("no watcher", nullptr, seconds);
    auto proc = plat::MakeProcWatcher(1000);
    Measure("/proc scan every 1000 ms", proc.get(), seconds);
    const double before = CpuMs();
    constexpr int kScans = 50;
    for (int i = 0; i < kScans; ++i) {
        auto once = plat::MakeProcWatcher(1000000);
        once->Start([](const plat::NewProgram&) {});
        once->Stop();
    }
    std::printf("%-28s %8.3f ms CPU per full scan\n", "/proc full scan",
                (CpuMs() - before) / kScans);
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        auto x11 = plat::MakeX11WindowWatcher(qEnvironmentVariable("DISPLAY"));
        Measure("X11 client windows", x11.get(), seconds);
    }
    return 0;
}
