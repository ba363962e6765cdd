/*
 * Gives a test a running main window in a private world: a temp folder, redirected XDG variables,
 * emptied icon search paths and a captured debug log. The constructor prepares this and a command
 * line, Start() builds the window from them with fake services, and the destructor puts the
 * process back as it was. The actions then go through the simulator bus or the skin, and most end
 * in Settle(), which pumps events until the window's timers are idle. WithoutMouse() only edits
 * the command line, so it has to come before Start().
 */
#include "tests/main_window/main_window_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QIcon>
#include <fstream>
#include <iterator>

#include "device/device_k8.h"
#include "platform/hid/hid_backends.h"
#include "platform/hid/hid_controller.h"
#include "platform/ui/event_pump.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"
#include "tests/support/skin_click.h"
#include "tests/support/wait_for.h"

namespace fs = std::filesystem;

namespace mainwindow {

fs::path BuildDataDir() {
    return fs::path(HARROW_BUILD_DATA_DIR);
}

// Must run inside a test: current_test_info() is null outside one. Words other than "Hide" and
// "Demo" are ignored, and the match is case-sensitive.
WindowRig::WindowRig(const std::vector<QString>& words) {
    TestApp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // One folder: a parameterised test's name holds a '/' that would nest a second one,
    // and the outer would stay behind.
    std::string name = "harrow-mw-" + std::to_string(::getpid()) + "-" + info->test_suite_name() +
                       "-" + info->name();
    // With process 4711, suite "Pages/Skin" and test "Opens/0", the folder becomes
    // harrow-mw-4711-Pages_Skin-Opens_0.
    for (char& c : name) {
        if (c == '*' || c == '/')
            c = '_';
    }
    root_ = fs::temp_directory_path() / name;
    // A second rig in the same test gets the same name, so it would wipe the first one's folder.
    fs::remove_all(root_);
    fs::create_directories(root_ / "run");
    ::chmod((root_ / "run").c_str(), 0700);
    if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
        savedRuntime_ = old;
    ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    // The tray's autostart item reads and writes below XDG_CONFIG_HOME: never the user's.
    if (const char* old = std::getenv("XDG_CONFIG_HOME"))
        savedConfigHome_ = old;
    ::setenv("XDG_CONFIG_HOME", (root_ / "xdg-config").c_str(), 1);
    // The runtime folder above is too long for a socket: the instance's stand-in folder
    // goes below XDG_STATE_HOME, here inside root_ so that nothing stays behind.
    if (const char* old = std::getenv("XDG_STATE_HOME"))
        savedStateHome_ = old;
    ::setenv("XDG_STATE_HOME", (root_ / "xdg-state").c_str(), 1);
    // No icon theme unless a test lays one out: an installed copy must not change the tray.
    savedThemePaths_ = QIcon::themeSearchPaths();
    savedFallbackPaths_ = QIcon::fallbackSearchPaths();
    QIcon::setThemeSearchPaths({});
    QIcon::setFallbackSearchPaths({});
    // Set before any window exists, so that lines logged during its construction are captured too.
    SetDebugLogSink(&log_);
    cmd_.simulate = true;
    cmd_.configDir = root_ / "config";
    cmd_.simMemory = root_ / "state" / "simulated-mouse.bin";
    cmd_.dataDir = BuildDataDir();
    for (const QString& w : words) {
        if (w == QLatin1String("Hide"))
            cmd_.hide = true;
        if (w == QLatin1String("Demo"))
            cmd_.demo = true;
    }
}

WindowRig::~WindowRig() {
    // The window goes first because it was handed raw pointers to setup_ and edit_. The log sink
    // is detached only afterwards, while log_ is still alive to take the last lines.
    form_.reset();
    setup_.reset();
    edit_.reset();
    SetDebugLogSink(nullptr);
    // An empty optional means the variable was not set at all, which differs from set to an empty
    // string, hence the unset.
    if (savedRuntime_)
        ::setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    if (savedConfigHome_)
        ::setenv("XDG_CONFIG_HOME", savedConfigHome_->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    if (savedStateHome_)
        ::setenv("XDG_STATE_HOME", savedStateHome_->c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
    QIcon::setThemeSearchPaths(savedThemePaths_);
    QIcon::setFallbackSearchPaths(savedFallbackPaths_);
    fs::remove_all(root_);
}

void WindowRig::WithoutMouse() {
    cmd_.simulate = false;
    cmd_.hidSocket = QString::fromStdString((root_ / "run" / "nobody.sock").string());
}

TForm1& WindowRig::Start() {
    TForm1Services services;
    auto tray = std::make_unique<plat::FakeTrayIcon>();
    auto typer = std::make_unique<plat::FakeTextTyper>();
    auto opener = std::make_unique<plat::FakeShellOpener>();
    // The raw pointers are taken before the moves, which leave the local unique_ptrs null. Each
    // Start() renews them for the new window's fakes.
    tray_ = tray.get();
    typer_ = typer.get();
    opener_ = opener.get();
    services.trayIcon = std::move(tray);
    services.textTyper = std::move(typer);
    services.shellOpener = std::move(opener);
    auto pointer = std::make_unique<plat::FakePointerSettings>();
    pointer->Allow();
    pointer_ = pointer.get();
    services.pointerSettings = std::move(pointer);
    // Copied rather than moved, so that Restart() builds its window with the same factories.
    services.deviceFactories = deviceFactories_;
    auto watcher = std::make_unique<plat::FakeWindowWatcher>();
    watcher_ = watcher.get();
    services.windowWatcher = std::move(watcher);
    form_ = std::make_unique<TForm1>(cmd_, nullptr, std::move(services));
    // Both secondary windows are made once and reused by later windows.
    if (!setup_)
        setup_ = std::make_unique<TFormSetup>();
    if (!edit_)
        edit_ = std::make_unique<TFormEdit>();
    form_->SetSecondaryWindows(setup_.get(), nullptr, edit_.get(), nullptr);
    form_->StartRunning();
    EXPECT_TRUE(Settle());
    return *form_;
}

TForm1& WindowRig::Restart(bool freshConfig,
                           const std::function<void(std::vector<uint8_t>&)>& mouseMemory) {
    // Destroyed before Start() assigns a new one; otherwise the new window would be constructed
    // while the old one still lived.
    form_.reset();
    if (freshConfig)
        fs::remove_all(ConfigDir());
    // The memory file lies below "state", so freshConfig leaves it alone. It is edited between the
    // two windows; if nothing can be loaded, mouseMemory is not called.
    if (mouseMemory) {
        if (auto memory = plat::LoadSimulatedMemory(cmd_.simMemory.value())) {
            mouseMemory(*memory);
            plat::KeepSimulatedMemory(cmd_.simMemory.value(), *memory);
        }
    }
    plat::SetTerminating(false);
    return Start();
}

// Needs a started window, and throws when its bus is of another type.
plat::SimulatorBus& WindowRig::Bus() {
    auto* bus = dynamic_cast<plat::SimulatorBus*>(form_->HidController()->Bus());
    if (bus == nullptr)
        throw std::runtime_error("the window does not run on the simulator bus");
    return *bus;
}

void WindowRig::UnplugAll() {
    for (uint64_t id : Bus().PluggedIds())
        Bus().Unplug(id);
    // Settle() alone could succeed before the window has noticed the change and started its timer,
    // so the visible result is awaited first.
    EXPECT_TRUE(testsupport::WaitFor([this] { return !form_->AnyDeviceConnected(); }));
    EXPECT_TRUE(Settle());
}

void WindowRig::PlugNewPair() {
    for (auto& model : plat::MakeSimulatedDevices())
        Bus().Plug(model);
    EXPECT_TRUE(testsupport::WaitFor([this] { return form_->AnyDeviceAvailable(true); }));
    EXPECT_TRUE(Settle());
}

// Gives the text "no device" when nothing is plugged.
std::string WindowRig::Control(const std::string& line) {
    const auto ids = Bus().PluggedIds();
    if (ids.empty())
        return "no device";
    std::string reply;
    Bus().Model(ids.front())->Control(line, reply);
    return reply;
}

std::vector<uint8_t> WindowRig::Memory() {
    const fs::path file = root_ / "memory.bin";
    // Without this, a failed dump would return the bytes of an earlier one; now it gives an empty
    // vector.
    fs::remove(file);
    Control("dump-memory " + file.string());
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WindowRig::Click(TSkin* page, const QString& name) {
    testsupport::ClickControl(page, name);
    testsupport::Drain();
}

bool WindowRig::Settle() {
    testsupport::Drain();
    return testsupport::WaitFor([this] {
        // Looked up on every poll, since the instance may be null or change while events run.
        TClassDeviceK8* k8 = TClassDeviceK8::Instance();
        const bool previewPending = k8 != nullptr && k8->PreviewTimer()->isActive();
        return !form_->TimerDevChange->isActive() && !previewPending;
    });
}

}  // namespace mainwindow
