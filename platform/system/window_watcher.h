#pragma once
// New programs of this user's session, as automatic profile switching needs them: on X11
// each new top-level client window with the process behind it, elsewhere each new process
// found by a low-rate /proc scan. Reports arrive on the UI thread.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct NewProgram {
    int64_t pid = 0;
    uint64_t window = 0;  // X11 window id; 0 from the process scan
    // What profiles are matched against (core::RunningProgram of the process).
    QString program;
};

class WindowWatcher {
public:
    using Handler = std::function<void(const NewProgram&)>;
    virtual ~WindowWatcher() = default;
    // Starts reporting what appears from now on; false when this watcher cannot run here.
    virtual bool Start(Handler handler) = 0;
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
    // For the log: which source this watcher reads.
    virtual QString Name() const = 0;
};

// X11 (DISPLAY set, no Wayland session) follows the root window's clients; otherwise
// new processes are found by scanning /proc every intervalMs.
std::unique_ptr<WindowWatcher> MakeSessionWindowWatcher(int procIntervalMs = 1000);
std::unique_ptr<WindowWatcher> MakeX11WindowWatcher(const QString& displayName);
std::unique_ptr<WindowWatcher> MakeProcWatcher(int intervalMs);

// The program of a process as profiles link it, "" when it cannot be read (another
// user's process, a kernel thread, gone).
QString ProgramOfProcess(int64_t pid);

// For tests: nothing is watched; Announce() reports as a real watcher would while
// started. Starting it without AllowStart() aborts, so an unasked watcher fails loudly.
class FakeWindowWatcher final : public WindowWatcher {
public:
    void AllowStart() { allowed_ = true; }
    bool Start(Handler handler) override;
    void Stop() override { handler_ = nullptr; }
    bool Running() const override { return static_cast<bool>(handler_); }
    QString Name() const override { return QStringLiteral("fake"); }
    void Announce(const NewProgram& program) {
        if (handler_)
            handler_(program);
    }
    int starts = 0;

private:
    bool allowed_ = false;
    Handler handler_;
};

}  // namespace plat
