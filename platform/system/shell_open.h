#pragma once
// Launching what a mouse button names: an executable file starts on its own (no shell, no
// arguments, its folder as working folder); any other existing file or folder opens with
// the desktop's handler. Paths in Windows form and missing paths are refused and logged.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

using ShellLogFn = std::function<void(const QString&)>;

bool ShellOpen(const QString& path, const ShellLogFn& log = {});

// "C:\..." or "\\server\..." (never a Linux path).
bool IsWindowsStylePath(const QString& path);

class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    virtual bool Open(const QString& path) = 0;
};

std::unique_ptr<ShellOpener> MakeDesktopShellOpener(ShellLogFn log = {});

// For tests: records the paths; opening without a prior AllowOpening() aborts the program.
class FakeShellOpener final : public ShellOpener {
public:
    void AllowOpening(bool answer = true) {
        allowed_ = true;
        answer_ = answer;
    }
    bool Open(const QString& path) override;
    const std::vector<QString>& Opened() const { return opened_; }

private:
    bool allowed_ = false;
    bool answer_ = true;
    std::vector<QString> opened_;
};

}  // namespace plat
