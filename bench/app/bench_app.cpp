// bench_app: start-up time, idle CPU, wake-ups and memory of harrow800 (simulated mouse)
// against harrow800-floor, a bare Qt 6 tray program, measured from the outside in one run.
//
//   bench_app [--runs N] [--idle-seconds S] [--xvfb] [--program PATH] [--floor PATH]
//
// Every child gets a fresh config folder and a private XDG_RUNTIME_DIR (the program runs once
// per user). Times are taken on the monotonic clock from just before the child is started to
// the moment its marker reaches this process:
//   tray ready   floor: its "tray-ready" line; program: its first "[Unit1] 5555" line, written
//                when the first device scan is done (the tray icon is set up before it).
//   window shown program only. Offscreen: its "[Unit1] ShowMainWindow(1, 1)" line (the show
//                after the first arrival begins). Under Xvfb also the X server's MapNotify of
//                the program's first top-level window (not override-redirect).
// The breakdown: with HARROW_DEBUG the program writes "[Startup] phase" as each phase of its
// start ends, and "device read: N transfers, G ms apart" after the initial read; the arrival
// times give each phase's share, and N x G is the read's transfer floor for the target line.
// Idle figures come from /proc over the idle window, a few seconds after start-up: CPU from
// utime+stime (clock ticks) and from schedstat (ns, all threads), wake-ups as voluntary
// context switches of all threads. Memory (VmRSS, VmHWM) and the CPU time start-up used are
// read one second after the markers.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

#include "map_watcher.h"

namespace {

enum class Kind { Floor, Shown, Hidden };

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Floor:
            return "floor";
        case Kind::Shown:
            return "program";
        case Kind::Hidden:
            return "program Hide";
    }
    return "";
}

struct Options {
    int runs = 5;
    int idleSeconds = 60;
    bool xvfb = false;
    QString program;
    QString floor;
    int settleMs = 3000;
    int memoryDelayMs = 1000;
    int timeoutMs = 30000;
    // Each measured start finds the settings a first start wrote (the start a user sees
    // every day); otherwise every start is a first one and writes its default files.
    bool repeatStart = false;
};

QElapsedTimer& Clock() {
    static QElapsedTimer clock;
    return clock;
}

double NowMs() {
    return Clock().nsecsElapsed() / 1e6;
}

// Runs the event loop until done() holds or timeoutMs passes; children's output and X events
// are handled meanwhile.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        const qint64 left = timeoutMs - t.elapsed();
        if (left <= 0)
            return false;
        QEventLoop loop;
        QTimer::singleShot(std::min<qint64>(left, 20), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void Pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

struct ThreadCounts {
    long long runNs = 0;  // schedstat run time
    long long voluntary = 0, involuntary = 0;
};

struct ProcSample {
    bool ok = false;
    long long ticks = 0;  // utime + stime
    std::map<QString, ThreadCounts> threadCounts;
    long long rssKb = 0, hwmKb = 0;
    int threads = 0;

    long long RunNs() const {
        long long sum = 0;
        for (const auto& [tid, c] : threadCounts)
            sum += c.runNs;
        return sum;
    }
};

// What the threads did between two samples. A thread that ended in between (Qt's pooled
// threads expire after 30 s) is left out instead of subtracting its whole history.
ThreadCounts Between(const ProcSample& before, const ProcSample& after) {
    ThreadCounts d;
    for (const auto& [tid, a] : after.threadCounts) {
        const auto it = before.threadCounts.find(tid);
        const ThreadCounts b = it != before.threadCounts.end() ? it->second : ThreadCounts{};
        d.runNs += a.runNs - b.runNs;
        d.voluntary += a.voluntary - b.voluntary;
        d.involuntary += a.involuntary - b.involuntary;
    }
    return d;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

long long StatusField(const QByteArray& status, const char* name) {
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name) && line.size() > qsizetype(strlen(name)) &&
            line[strlen(name)] == ':')
            return line.mid(strlen(name) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

ProcSample Sample(qint64 pid) {
    ProcSample s;
    const QString base = QStringLiteral("/proc/%1").arg(pid);
    const QByteArray stat = ReadAll(base + "/stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return s;
    // Fields after the name start with the state (field 3); utime and stime are 14 and 15.
    const QList<QByteArray> f = stat.mid(close + 2).split(' ');
    if (f.size() < 13)
        return s;
    s.ticks = f[11].toLongLong() + f[12].toLongLong();
    const QByteArray status = ReadAll(base + "/status");
    s.rssKb = StatusField(status, "VmRSS");
    s.hwmKb = StatusField(status, "VmHWM");
    s.threads = int(StatusField(status, "Threads"));
    for (const QString& tid : QDir(base + "/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = base + "/task/" + tid;
        const QByteArray ts = ReadAll(task + "/status");
        ThreadCounts& c = s.threadCounts[tid];
        c.voluntary = StatusField(ts, "voluntary_ctxt_switches");
        c.involuntary = StatusField(ts, "nonvoluntary_ctxt_switches");
        c.runNs = ReadAll(task + "/schedstat").split(' ').value(0).toLongLong();
    }
    s.ok = true;
    return s;
}

struct Child {
    Kind kind = Kind::Floor;
    std::unique_ptr<QTemporaryDir> runtimeDir, configDir;
    std::unique_ptr<QProcess> process;
    qint64 pid = 0;
    double startMs = 0;
    std::optional<double> readyMs, showLogMs, mapMs, floorOwnMs;
    // "[Startup] phase" lines in the order they came, each with its arrival time.
    std::vector<std::pair<QByteArray, double>> phases;
    int readTransfers = 0, transferGapMs = 0;
    QByteArray pending;
    QByteArray log;  // kept for the error message when a marker never comes
};

class Bench {
public:
    explicit Bench(Options o) : o_(std::move(o)) {}

    int Run() {
        Clock().start();
        if (o_.xvfb && !StartXvfb())
            return 1;
        std::printf("bench_app: %d runs of each, platform %s, idle window %d s\n", o_.runs,
                    o_.xvfb ? "xcb on Xvfb" : "offscreen", o_.idleSeconds);
        std::printf("  program %s\n  floor   %s\n", qPrintable(o_.program), qPrintable(o_.floor));
        std::printf("  %s\n",
                    o_.repeatStart
                        ? "repeat starts: the settings folder holds what a first start wrote"
                        : "first starts: each start gets an empty settings folder");
        std::fflush(stdout);

        // Runs alternate between the kinds so that a busy moment of the machine spreads over
        // all of them.
        for (int i = 0; i < o_.runs; ++i) {
            for (Kind k : {Kind::Floor, Kind::Shown, Kind::Hidden}) {
                if (!StartupRun(k))
                    return 1;
            }
        }
        if (!IdleRun())
            return 1;
        Print();
        StopXvfb();
        return 0;
    }

private:
    struct StartupFigures {
        std::vector<double> ready, showLog, map, floorOwn, rss, hwm, cpu, readFloor;
        // Phase name -> its end in every run, in the order the phases first came.
        std::vector<std::pair<QByteArray, std::vector<double>>> phases;
    };
    struct IdleFigures {
        double cpuPercent = 0, runMsPerS = 0, wakeupsPerS = 0, involuntaryPerS = 0;
        double rssMb = 0;
        int threads = 0;
    };

    std::unique_ptr<Child> Launch(Kind kind, std::unique_ptr<QTemporaryDir> configDir = nullptr) {
        auto c = std::make_unique<Child>();
        c->kind = kind;
        c->runtimeDir = std::make_unique<QTemporaryDir>();
        c->configDir = configDir ? std::move(configDir) : std::make_unique<QTemporaryDir>();
        QFile::setPermissions(c->runtimeDir->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", c->runtimeDir->path());
        env.insert("XDG_STATE_HOME", c->runtimeDir->path());
        env.insert("HARROW_DEBUG", "1");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        if (o_.xvfb) {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", display_);
        } else {
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.remove("DISPLAY");
        }
        c->process = std::make_unique<QProcess>();
        c->process->setProcessEnvironment(env);
        c->process->setProcessChannelMode(QProcess::MergedChannels);
        Child* raw = c.get();
        QObject::connect(c->process.get(), &QProcess::readyReadStandardOutput,
                         [raw] { ReadLines(*raw); });
        QStringList args;
        if (kind != Kind::Floor) {
            args << "--simulate"
                 << "--config-dir" << c->configDir->path();
            if (kind == Kind::Hidden)
                args << "Hide";
        }
        c->startMs = NowMs();
        c->process->start(kind == Kind::Floor ? o_.floor : o_.program, args);
        if (!c->process->waitForStarted(5000)) {
            std::fprintf(stderr, "bench_app: cannot start %s: %s\n", KindName(kind),
                         qPrintable(c->process->errorString()));
            return nullptr;
        }
        c->pid = c->process->processId();
        children_[c->pid] = raw;
        return c;
    }

    static void ReadLines(Child& c) {
        const double at = NowMs() - c.startMs;
        c.pending += c.process->readAllStandardOutput();
        qsizetype nl;
        while ((nl = c.pending.indexOf('\n')) >= 0) {
            const QByteArray line = c.pending.left(nl).trimmed();
            c.pending.remove(0, nl + 1);
            if (c.log.size() < 64 * 1024)
                c.log += line + '\n';
            static const QByteArray kMark = "[Startup] ";
            if (line.startsWith(kMark)) {
                const QByteArray phase = line.mid(kMark.size());
                int transfers = 0, gap = 0;
                if (std::sscanf(phase.constData(), "device read: %d transfers, %d ms apart",
                                &transfers, &gap) == 2) {
                    if (c.readTransfers == 0) {
                        c.readTransfers = transfers;
                        c.transferGapMs = gap;
                        c.phases.emplace_back("device scan and initial read", at);
                    }
                } else {
                    c.phases.emplace_back(phase, at);
                }
            }
            if (c.kind == Kind::Floor && line.startsWith("tray-ready ") && !c.readyMs) {
                c.readyMs = at;
                c.floorOwnMs = line.mid(11).toDouble();
            } else if (c.kind != Kind::Floor && line == "[Unit1] 5555" && !c.readyMs) {
                c.readyMs = at;
                c.phases.emplace_back("first scan done (tray ready)", at);
            } else if (c.kind != Kind::Floor && line == "[Unit1] ShowMainWindow(1, 1)" &&
                       !c.showLogMs) {
                c.showLogMs = at;
                c.phases.emplace_back("window shown", at);
            }
        }
    }

    bool Ready(const Child& c) const {
        if (!c.readyMs)
            return false;
        if (c.kind != Kind::Shown)
            return true;
        return c.showLogMs && (!o_.xvfb || c.mapMs);
    }

    bool WaitReady(Child& c) {
        if (WaitFor([&] { return Ready(c) || c.process->state() == QProcess::NotRunning; },
                    o_.timeoutMs) &&
            Ready(c))
            return true;
        std::fprintf(stderr, "bench_app: %s (pid %lld) gave no start-up marker; its output:\n%s\n",
                     KindName(c.kind), c.pid, c.log.constData());
        return false;
    }

    void Stop(std::unique_ptr<Child> c) {
        children_.erase(c->pid);
        if (c->process->state() != QProcess::NotRunning) {
            c->process->terminate();
            if (!c->process->waitForFinished(5000)) {
                c->process->kill();
                c->process->waitForFinished(2000);
            }
        }
        if (c->kind == Kind::Hidden && c->mapMs)
            std::fprintf(stderr, "bench_app: note: the program mapped a window despite Hide\n");
    }

    // A settings folder after one start of this kind that was left to end the clean way.
    std::unique_ptr<QTemporaryDir> UsedConfigDir(Kind kind) {
        auto c = Launch(kind);
        if (!c)
            return nullptr;
        const bool ready = WaitReady(*c);
        auto dir = std::move(c->configDir);
        Stop(std::move(c));
        return ready ? std::move(dir) : nullptr;
    }

    bool StartupRun(Kind kind) {
        std::unique_ptr<QTemporaryDir> used;
        if (o_.repeatStart && kind != Kind::Floor) {
            used = UsedConfigDir(kind);
            if (!used)
                return false;
        }
        auto c = Launch(kind, std::move(used));
        if (!c)
            return false;
        if (!WaitReady(*c)) {
            Stop(std::move(c));
            return false;
        }
        Pause(o_.memoryDelayMs);
        const ProcSample s = Sample(c->pid);
        StartupFigures& f = startup_[kind];
        f.ready.push_back(*c->readyMs);
        if (c->showLogMs)
            f.showLog.push_back(*c->showLogMs);
        if (c->mapMs)
            f.map.push_back(*c->mapMs);
        if (c->floorOwnMs)
            f.floorOwn.push_back(*c->floorOwnMs);
        if (c->readTransfers > 0)
            f.readFloor.push_back(double(c->readTransfers) * c->transferGapMs);
        for (const auto& entry : c->phases) {
            // Named plainly: clang 14 refuses a structured binding captured by a lambda.
            const auto& phase = entry.first;
            const auto& at = entry.second;
            auto it = std::find_if(f.phases.begin(), f.phases.end(),
                                   [&](const auto& p) { return p.first == phase; });
            if (it == f.phases.end())
                it = f.phases.insert(f.phases.end(), {phase, {}});
            it->second.push_back(at);
        }
        if (s.ok) {
            f.rss.push_back(s.rssKb / 1024.0);
            f.hwm.push_back(s.hwmKb / 1024.0);
            f.cpu.push_back(s.RunNs() / 1e6);
        }
        Stop(std::move(c));
        return true;
    }

    // The three kinds idle side by side over the same window.
    bool IdleRun() {
        std::vector<std::unique_ptr<Child>> kids;
        for (Kind k : {Kind::Floor, Kind::Hidden, Kind::Shown}) {
            auto c = Launch(k);
            if (!c)
                return false;
            const bool ready = WaitReady(*c);
            kids.push_back(std::move(c));
            if (!ready) {
                for (auto& kid : kids)
                    Stop(std::move(kid));
                return false;
            }
        }
        Pause(o_.settleMs);
        std::vector<ProcSample> before;
        before.reserve(kids.size());
        for (auto& c : kids)
            before.push_back(Sample(c->pid));
        QElapsedTimer window;
        window.start();
        Pause(o_.idleSeconds * 1000);
        const double seconds = window.nsecsElapsed() / 1e9;
        bool ok = true;
        for (size_t i = 0; i < kids.size(); ++i) {
            const ProcSample after = Sample(kids[i]->pid);
            if (!before[i].ok || !after.ok) {
                std::fprintf(stderr,
                             "bench_app: %s ended during the idle window; its output:\n%s\n",
                             KindName(kids[i]->kind), kids[i]->log.constData());
                ok = false;
                break;
            }
            IdleFigures& f = idle_[kids[i]->kind];
            const double tick = sysconf(_SC_CLK_TCK);
            f.cpuPercent = 100.0 * (after.ticks - before[i].ticks) / tick / seconds;
            const ThreadCounts d = Between(before[i], after);
            f.runMsPerS = d.runNs / 1e6 / seconds;
            f.wakeupsPerS = d.voluntary / seconds;
            f.involuntaryPerS = d.involuntary / seconds;
            f.rssMb = after.rssKb / 1024.0;
            f.threads = after.threads;
        }
        for (auto& c : kids)
            Stop(std::move(c));
        return ok;
    }

    static double Median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    static void Row(const char* figure, const char* who, const std::vector<double>& v,
                    const std::vector<double>* floor) {
        if (v.empty())
            return;
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        std::printf("  %-34s %-13s %9.1f %9.1f %9.1f", figure, who, *lo, Median(v), *hi);
        if (floor != nullptr && !floor->empty() && Median(*floor) > 0)
            std::printf("   x%.2f", Median(v) / Median(*floor));
        std::printf("\n");
    }

    // Where start-up goes: the median end of every phase the program marks and the median
    // of what each phase took on its own (its end less the previous phase's, per run).
    static void PrintBreakdown(const char* who, const StartupFigures& f) {
        if (f.phases.empty())
            return;
        const QByteArray title = QByteArray("start-up breakdown, ") + who + " (medians)";
        std::printf("\n%-46s %9s %11s\n", title.constData(), "ends, ms", "takes, ms");
        std::vector<double> previous;
        for (const auto& [phase, ends] : f.phases) {
            std::vector<double> takes;
            for (size_t i = 0; i < ends.size(); ++i)
                takes.push_back(ends[i] - (i < previous.size() ? previous[i] : 0.0));
            std::printf("  %-44s %9.1f %11.1f\n", phase.constData(), Median(ends), Median(takes));
            if (ends.size() == f.ready.size())
                previous = ends;
        }
    }

    // The bound the window and the hidden tray must meet: 1.15 x (the floor's tray-ready
    // time + the initial read's transfer floor), and 200 ms.
    void PrintTarget(const StartupFigures& fl, const StartupFigures& sh,
                     const StartupFigures& hd) const {
        if (fl.ready.empty() || sh.readFloor.empty())
            return;
        const double readFloor = Median(sh.readFloor);
        const double bound = std::min(200.0, 1.15 * (Median(fl.ready) + readFloor));
        std::printf(
            "\ntarget: at most %.1f ms = min(200, 1.15 x (floor tray ready %.1f + read "
            "floor %.1f))\n",
            bound, Median(fl.ready), readFloor);
        const auto line = [bound](const char* what, const std::vector<double>& v) {
            if (!v.empty())
                std::printf("  %-34s %9.1f ms   x%.2f of the bound\n", what, Median(v),
                            Median(v) / bound);
        };
        line("window shown (log line)", sh.showLog);
        line("window shown (X MapNotify)", sh.map);
        line("tray ready, program Hide", hd.ready);
    }

    void Print() {
        const StartupFigures& fl = startup_[Kind::Floor];
        const StartupFigures& sh = startup_[Kind::Shown];
        const StartupFigures& hd = startup_[Kind::Hidden];
        std::printf(
            "\nstart-up (%d runs each)                                "
            "      min    median       max   program/floor (medians)\n",
            o_.runs);
        Row("tray ready, ms", "floor", fl.ready, nullptr);
        Row("tray ready, ms", "program", sh.ready, &fl.ready);
        Row("tray ready, ms", "program Hide", hd.ready, &fl.ready);
        Row("floor's own print, ms", "floor", fl.floorOwn, nullptr);
        Row("window shown (log line), ms", "program", sh.showLog, &fl.ready);
        Row("window shown (X MapNotify), ms", "program", sh.map, &fl.ready);
        Row("CPU used by start-up, ms", "floor", fl.cpu, nullptr);
        Row("CPU used by start-up, ms", "program", sh.cpu, &fl.cpu);
        Row("CPU used by start-up, ms", "program Hide", hd.cpu, &fl.cpu);
        Row("VmRSS after start-up, MiB", "floor", fl.rss, nullptr);
        Row("VmRSS after start-up, MiB", "program", sh.rss, &fl.rss);
        Row("VmRSS after start-up, MiB", "program Hide", hd.rss, &fl.rss);
        Row("VmHWM after start-up, MiB", "floor", fl.hwm, nullptr);
        Row("VmHWM after start-up, MiB", "program", sh.hwm, &fl.hwm);
        Row("VmHWM after start-up, MiB", "program Hide", hd.hwm, &fl.hwm);

        PrintBreakdown("program", sh);
        PrintBreakdown("program Hide", hd);
        PrintTarget(fl, sh, hd);

        std::printf("\nidle over %d s, %.1f s after start-up (one run each, side by side)\n",
                    o_.idleSeconds, o_.settleMs / 1000.0);
        std::printf("  %-14s %10s %10s %12s %14s %9s %8s\n", "", "CPU %", "CPU ms/s", "wake-ups/s",
                    "preempted/s", "VmRSS MiB", "threads");
        const IdleFigures& f0 = idle_[Kind::Floor];
        for (Kind k : {Kind::Floor, Kind::Hidden, Kind::Shown}) {
            const IdleFigures& f = idle_[k];
            std::printf("  %-14s %10.3f %10.3f %12.2f %14.2f %9.1f %8d\n",
                        k == Kind::Hidden ? "program hidden" : KindName(k), f.cpuPercent,
                        f.runMsPerS, f.wakeupsPerS, f.involuntaryPerS, f.rssMb, f.threads);
        }
        // The floor often sleeps through the whole window; a ratio over zero says nothing.
        auto ratio = [](double a, double b) {
            return b > 0 ? QStringLiteral("x%1").arg(a / b, 0, 'f', 2)
                         : QStringLiteral("(floor 0)");
        };
        for (Kind k : {Kind::Hidden, Kind::Shown}) {
            const IdleFigures& f = idle_[k];
            std::printf("  %-14s CPU ms/s %s, wake-ups/s %s, VmRSS %s (program/floor)\n",
                        k == Kind::Hidden ? "program hidden" : "program shown",
                        qPrintable(ratio(f.runMsPerS, f0.runMsPerS)),
                        qPrintable(ratio(f.wakeupsPerS, f0.wakeupsPerS)),
                        qPrintable(ratio(f.rssMb, f0.rssMb)));
        }
        std::printf(
            "\ntray ready: floor's \"tray-ready\" line, program's first \"[Unit1] 5555\" "
            "(first scan done).\nwindow shown: \"[Unit1] ShowMainWindow(1, 1)\" is "
            "written when the show after the first arrival begins;\nMapNotify is the X "
            "server mapping the program's first top-level window (--xvfb only).\n"
            "Times run from just before the child is started to the marker reaching "
            "bench_app.\nCPU used by start-up and memory are read one second after the "
            "markers (schedstat of the threads still alive).\n");
        std::fflush(stdout);
    }

    bool StartXvfb() {
        for (int n = 140; n < 240; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            display_ = QStringLiteral(":%1").arg(n);
            xvfb_ = std::make_unique<QProcess>();
            xvfb_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            xvfb_->start("Xvfb", {display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
            if (!xvfb_->waitForStarted(5000))
                break;
            const QByteArray d = display_.toLatin1();
            if (WaitFor(
                    [&] {
                        if (xvfb_->state() == QProcess::NotRunning)
                            return true;
                        return MapWatcher::DisplayAnswers(d);
                    },
                    10000) &&
                xvfb_->state() == QProcess::Running) {
                watcher_ = std::make_unique<MapWatcher>(d, NowMs);
                if (!watcher_->Ok())
                    break;
                watcher_->OnMap = [this](long long pid, bool overrideRedirect, double at) {
                    auto it = children_.find(pid);
                    if (it != children_.end() && !overrideRedirect && !it->second->mapMs)
                        it->second->mapMs = at - it->second->startMs;
                };
                return true;
            }
            StopXvfb();
        }
        std::fprintf(stderr, "bench_app: cannot start Xvfb\n");
        return false;
    }

    void StopXvfb() {
        watcher_.reset();
        if (xvfb_ && xvfb_->state() != QProcess::NotRunning) {
            xvfb_->terminate();
            xvfb_->waitForFinished(5000);
        }
        xvfb_.reset();
    }

    Options o_;
    QString display_;
    std::unique_ptr<QProcess> xvfb_;
    std::unique_ptr<MapWatcher> watcher_;
    std::map<qint64, Child*> children_;
    std::map<Kind, StartupFigures> startup_;
    std::map<Kind, IdleFigures> idle_;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_app [--runs N] [--idle-seconds S] [--xvfb] [--repeat-start] "
                 "[--program PATH] [--floor PATH]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    const QString here = QCoreApplication::applicationDirPath();
    o.program = here + "/harrow800";
    o.floor = here + "/harrow800-floor";
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--xvfb")
            o.xvfb = true;
        else if (a == "--runs" && hasValue)
            o.runs = std::max(1, args[++i].toInt());
        else if (a == "--idle-seconds" && hasValue)
            o.idleSeconds = std::max(1, args[++i].toInt());
        else if (a == "--repeat-start")
            o.repeatStart = true;
        else if (a == "--program" && hasValue)
            o.program = args[++i];
        else if (a == "--floor" && hasValue)
            o.floor = args[++i];
        else
            return Usage();
    }
    return Bench(std::move(o)).Run();
}
