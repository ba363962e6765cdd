// The program behind a process id, read from /proc, and the /proc scan that finds new
// processes where no window system says when a program starts.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTimer>
#include <cstdlib>
#include <set>

#include "platform/system/process_files.h"
#include "platform/system/window_watcher.h"

namespace plat {
namespace {

// The target of /proc/PID/exe; empty when it cannot be read.
QByteArray ExeTarget(int64_t pid) {
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    char buffer[4096];
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer))
        return {};
    return QByteArray(buffer, static_cast<qsizetype>(n));
}

QByteArray CommandLine(int64_t pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(64 * 1024);
}

// Polls /proc and reports pids that the previous scan did not see. A program that starts and ends
// between two scans goes unnoticed.
class ProcWatcher final : public WindowWatcher {
public:
    explicit ProcWatcher(int intervalMs) {
        timer_.setInterval(intervalMs);
        // A scan a little late costs nothing; coarse timers let the system batch wake-ups.
        timer_.setTimerType(Qt::CoarseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Scan(true); });
    }
    bool Start(Handler handler) override {
        handler_ = std::move(handler);
        known_.clear();
        // Takes the silent baseline, so programs already running are not reported as new.
        Scan(false);
        timer_.start();
        return true;
    }
    void Stop() override {
        timer_.stop();
        handler_ = nullptr;
        known_.clear();
    }
    bool Running() const override { return timer_.isActive(); }
    QString Name() const override {
        return QStringLiteral("process scan of /proc every %1 ms").arg(timer_.interval());
    }

private:
    // Only the user's own processes: those are the ones whose executable can be read.
    void Scan(bool report) {
        DIR* dir = ::opendir("/proc");
        if (dir == nullptr)
            return;
        const uid_t me = ::getuid();
        const int64_t self = ::getpid();
        std::set<int64_t> now;
        std::vector<int64_t> fresh;
        while (dirent* entry = ::readdir(dir)) {
            char* end = nullptr;
            const long long pid = std::strtoll(entry->d_name, &end, 10);
            // Keeps only entries that are a positive number from end to end; "self" or "12ab" are
            // skipped.
            if (end == entry->d_name || *end != '\0' || pid <= 0)
                continue;
            now.insert(pid);
            if (!known_.count(pid))
                fresh.push_back(pid);
        }
        ::closedir(dir);
        // Replaced, not merged, so ended pids are forgotten: with known {10, 20} and now {20, 30},
        // 30 is fresh, and a later reuse of 10 counts as new again.
        known_ = std::move(now);
        if (!report)
            return;
        for (int64_t pid : fresh) {
            struct stat st {};
            const QByteArray path = "/proc/" + QByteArray::number(static_cast<qlonglong>(pid));
            // A process may have ended since the listing, in which case stat fails and it is
            // passed over.
            if (pid == self || ::stat(path.constData(), &st) != 0 || st.st_uid != me)
                continue;
            const QString program = ProgramOfProcess(pid);
            if (!program.isEmpty() && handler_)
                handler_(NewProgram{pid, 0, program});
        }
    }

    QTimer timer_;
    Handler handler_;
    std::set<int64_t> known_;
};

}  // namespace

QString ProgramOfProcess(int64_t pid) {
    if (pid <= 0)
        return {};
    return QString::fromStdU16String(
        ProgramOfProcessFiles(ExeTarget(pid), [pid] { return CommandLine(pid); }));
}

std::unique_ptr<WindowWatcher> MakeProcWatcher(int intervalMs) {
    return std::make_unique<ProcWatcher>(intervalMs);
}

std::unique_ptr<WindowWatcher> MakeSessionWindowWatcher(int procIntervalMs) {
    const QString display = qEnvironmentVariable("DISPLAY");
    // With WAYLAND_DISPLAY set, DISPLAY usually points at Xwayland, which knows only X11 clients,
    // so /proc is scanned instead. The scan also steps in when the X11 watcher cannot be made.
    if (!display.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        if (auto x11 = MakeX11WindowWatcher(display))
            return x11;
    }
    return MakeProcWatcher(procIntervalMs);
}

bool FakeWindowWatcher::Start(Handler handler) {
    if (!allowed_)
        std::abort();
    ++starts;
    handler_ = std::move(handler);
    return true;
}

}  // namespace plat
