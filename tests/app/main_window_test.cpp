// The main window's life cycle in this process: message guards, the closing rules and
// the settings deletion at destruction.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>
#include <filesystem>
#include <memory>

#include "app/main_window.h"
#include "host/instance_messages.h"
#include "host/process_state.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/event_pump.h"
#include "tests/support/short_temp_dir.h"
#include "tests/support/test_app.h"

namespace fs = std::filesystem;

namespace {

// Keeps debug lines in memory so a test can search them; the colour is dropped, and only the text
// is compared.
class LogCapture : public DebugLogSink {
public:
    void AppendLine(const QString& line, const QColor&) override { lines << line; }
    QStringList lines;
};

// Gives each test its own process state, temporary folder and runtime directory. The window is
// built lazily, so a test can first put files into the config folder and then see what
// construction does with them.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs the application object before a widget is created, so this comes ahead of any
        // call to Form().
        TestApp();
        root_ = ShortTempDir();
        ASSERT_FALSE(root_.empty());
        fs::create_directories(root_ / "run");
        ::chmod((root_ / "run").c_str(), 0700);
        // The value is copied into a string before setenv replaces it, because the pointer from
        // getenv need not stay valid after that.
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old)
            savedRuntime_ = old;
        ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        SetDebugLogSink(&log_);
        cmd_.simulate = true;
        cmd_.configDir = root_ / "config";
    }
    void TearDown() override {
        // The window goes first, while the log sink is still attached and root_ still exists: its
        // destructor can delete settings below that folder.
        form_.reset();
        SetDebugLogSink(nullptr);
        if (savedRuntime_)
            ::setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(root_);
    }
    TForm1& Form() {
        // Later calls return the same window, until a test resets form_ itself.
        if (!form_)
            form_ = std::make_unique<TForm1>(cmd_);
        return *form_;
    }
    // A substring match is enough, so prefixes on a log line do not matter.
    bool Logged(const QString& text) const { return log_.lines.filter(text).size() > 0; }

    // Declared first and so destroyed last: the members below, form_ among them, are gone before
    // their process state ends.
    ScopedProcessState state_;
    fs::path root_;
    // Empty means the variable was not set, and TearDown then unsets it instead of leaving an
    // empty value.
    std::optional<std::string> savedRuntime_;
    LogCapture log_;
    CommandLine cmd_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(MainWindow, StartsConstructedHiddenWithItsConfigFolder) {
    TForm1& f = Form();
    EXPECT_TRUE(f.Constructed);
    EXPECT_FALSE(f.Started);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(fs::is_directory(root_ / "config"));
    // Construction makes the folder but no settings file; a file that is absent stays absent.
    EXPECT_FALSE(fs::exists(root_ / "config" / "config_main.ini"));
    f.StartRunning();
    EXPECT_TRUE(f.Started);
    EXPECT_TRUE(Logged("[Unit1] 5555"));
}

TEST_F(MainWindow, StartWritesTheMissingLanguageKey) {
    fs::create_directories(root_ / "config");
    const fs::path ini = root_ / "config" / "config_main.ini";
    ASSERT_TRUE(plat::WriteFileAtomic(ini, std::string_view("[Setting]\r\nOther=1\r\n")));
    Form();
    EXPECT_EQ(plat::ReadTextFile(ini).value_or("?"), "[Setting]\r\nOther=1\r\nLanguage=-1\r\n");
}

TEST_F(MainWindow, ShowCommandCountsOnlyAfterStartAndWithItsGuard) {
    TForm1& f = Form();
    // Code and guard are both right here, so the missing log line can only come from the window
    // not being started.
    plat::PostMessage(f.MessageTarget(), kMsgShow, PlainCommandCode, MessageGuard);
    plat::ProcessMessages();
    EXPECT_FALSE(Logged("ShowMainWindow(1, 0)")) << "ignored before the late start";
    f.StartRunning();
    // Flipping one bit of the guard is enough for a refusal, and so is a right guard with the
    // delete code.
    EXPECT_FALSE(f.WndProc(kMsgShow, PlainCommandCode, MessageGuard ^ 1));
    EXPECT_FALSE(f.WndProc(kMsgShow, DeleteCommandCode, MessageGuard));
    EXPECT_FALSE(Logged("ShowMainWindow(1, 0)"));
    EXPECT_TRUE(f.WndProc(kMsgShow, PlainCommandCode, MessageGuard));
    EXPECT_TRUE(Logged("ShowMainWindow(1, 0)"));
}

TEST_F(MainWindow, CloseOnlyHidesUntilTheProgramEnds) {
    TForm1& f = Form();
    f.StartRunning();
    f.show();
    // Even after the start, close() ends as a hide: the terminating flag and ClosingForReal stay
    // unset.
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(plat::IsTerminating());
    EXPECT_EQ(f.ClosingForReal, 0);

    // Close commands with a wrong guard or code change nothing.
    EXPECT_FALSE(f.WndProc(kMsgClose, PlainCommandCode, MessageGuard ^ 0x10000));
    EXPECT_FALSE(f.WndProc(kMsgClose, 0, MessageGuard));
    EXPECT_EQ(f.ClosingForReal, 0);
    EXPECT_FALSE(plat::IsTerminating());

    f.ExitClick();
    EXPECT_EQ(f.ClosingForReal, 1);
    EXPECT_TRUE(plat::IsTerminating());
    EXPECT_FALSE(f.DeleteSettingsOnExit);
}

TEST_F(MainWindow, DeleteCommandRemovesTheSettingsAtDestruction) {
    fs::create_directories(root_ / "config");
    for (const char* name :
         {"config_main.ini", "lightSyncData.bin", "customDefineColor.txt", "macro.kiv"})
        ASSERT_TRUE(plat::WriteFileAtomic(root_ / "config" / name, std::string_view("x")));
    TForm1& f = Form();
    f.StartRunning();
    // Ends the program as ExitClick does, but also marks the settings for deletion.
    EXPECT_TRUE(f.WndProc(kMsgClose, DeleteCommandCode, MessageGuard));
    EXPECT_TRUE(f.DeleteSettingsOnExit);
    EXPECT_TRUE(plat::IsTerminating());
    EXPECT_TRUE(fs::exists(root_ / "config" / "macro.kiv")) << "deleted only when the window goes";
    form_.reset();
    // The folder held just the four settings files, so it disappears along with them.
    EXPECT_FALSE(fs::exists(root_ / "config"));
}

TEST_F(MainWindow, DeviceChangeRestartsTheRescanTimer) {
    TForm1& f = Form();
    EXPECT_FALSE(f.TimerDevChange->isActive());
    // The last argument is 0 where show and close commands carry MessageGuard, and the message is
    // still accepted.
    EXPECT_TRUE(f.WndProc(kMsgDeviceChange, 7, 0));
    EXPECT_TRUE(f.TimerDevChange->isActive());
    EXPECT_EQ(f.TimerDevChange->interval(), 2000);
}

}  // namespace
