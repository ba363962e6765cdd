#pragma once
// The main window built on the product skins over the in-process simulated mouse and
// receiver, with the session services replaced by fakes.
#include <QApplication>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "dialogs/setting_dialog.h"
#include "host/process_state.h"
#include "macro/macro_editor.h"
#include "platform/hid/simulator_bus.h"
#include "platform/system/pointer_settings.h"
#include "tests/support/test_app.h"

namespace mainwindow {

class LogCapture : public DebugLogSink {
public:
    void AppendLine(const QString& line, const QColor&) override { lines << line; }
    QStringList lines;
};

class WindowRig {
public:
    explicit WindowRig(const std::vector<QString>& words = {});
    ~WindowRig();

    // No mouse at all: the HID bus is a socket nobody serves. Before Start().
    void WithoutMouse();
    // Device models instead of the program's own. Before Start().
    void WithDevices(std::vector<std::function<TClassDevice*()>> factories) {
        deviceFactories_ = std::move(factories);
    }
    // Builds the window (constructor and late start); the config folder stays between
    // Start() and Restart().
    TForm1& Start();
    // Destroys the window and builds a new one on the same config folder, or on an empty
    // one; the simulated mouse keeps its memory, changed by mouseMemory when given.
    TForm1& Restart(bool freshConfig = false,
                    const std::function<void(std::vector<uint8_t>& memory)>& mouseMemory = {});
    TForm1& Form() { return *form_; }
    // The setup window and the setting dialog window of the running main window.
    TFormSetup& Setup() { return *setup_; }
    TFormEdit& Edit() { return *edit_; }
    std::filesystem::path ConfigDir() const { return root_ / "config"; }
    std::filesystem::path Root() const { return root_; }

    plat::FakeTrayIcon& Tray() { return *tray_; }
    plat::FakeTextTyper& Typer() { return *typer_; }
    plat::FakeShellOpener& Opener() { return *opener_; }
    plat::FakePointerSettings& Pointer() { return *pointer_; }
    plat::FakeWindowWatcher& Watcher() { return *watcher_; }
    plat::SimulatorBus& Bus();

    // The mouse and the receiver leave the bus / come back (a new pair with its own
    // state); each returns once the window has taken the change in.
    void UnplugAll();
    void PlugNewPair();
    // A control line for the first plugged model (the mouse while wired).
    std::string Control(const std::string& line);
    // The simulated mouse's 64 KiB memory.
    std::vector<uint8_t> Memory();

    // A press and release at the centre of a control of a page, as the mouse gives them.
    void Click(TSkin* page, const QString& name);
    // Runs what is queued, then the event loop until no device rescan and no debounced
    // preview is pending; false if one still is at the deadline.
    bool Settle();
    bool Logged(const QString& text) const { return LoggedCount(text) > 0; }
    int LoggedCount(const QString& text) const {
        return static_cast<int>(log_.lines.filter(text).size());
    }

private:
    ScopedProcessState state_;  // first made, last gone: it outlives the window
    std::filesystem::path root_;
    std::optional<std::string> savedRuntime_;
    std::optional<std::string> savedConfigHome_;
    std::optional<std::string> savedStateHome_;
    QStringList savedThemePaths_, savedFallbackPaths_;
    LogCapture log_;
    CommandLine cmd_;
    std::vector<std::function<TClassDevice*()>> deviceFactories_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TFormSetup> setup_;
    std::unique_ptr<TFormEdit> edit_;
    plat::FakeTrayIcon* tray_ = nullptr;
    plat::FakeTextTyper* typer_ = nullptr;
    plat::FakeShellOpener* opener_ = nullptr;
    plat::FakePointerSettings* pointer_ = nullptr;
    plat::FakeWindowWatcher* watcher_ = nullptr;
};

// Data folder of the build tree (skins, icons, manual).
std::filesystem::path BuildDataDir();

}  // namespace mainwindow
