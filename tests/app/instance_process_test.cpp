// The single-instance rules with real processes of the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <filesystem>
#include <memory>
#include <string>

#include "host/instance_messages.h"
#include "platform/system/atomic_file.h"
#include "platform/system/single_instance.h"
#include "platform/ui/event_pump.h"
#include "tests/support/short_temp_dir.h"
#include "tests/support/test_app.h"

namespace fs = std::filesystem;

namespace {

// HARROW_BIN_DIR has to be a macro that expands to a string literal, since the preprocessor joins
// it with the program name here.
const QString kProgram = QStringLiteral(HARROW_BIN_DIR "/harrow800");
// The four files that a Destroy must leave in place and a DestroyDelete must remove;
// MakeSettingsFiles() writes them.
const char* const kSettingsFiles[] = {"config_main.ini", "lightSyncData.bin",
                                      "customDefineColor.txt", "macro.kiv"};

// Gives a test its own folder tree, with a runtime folder for the lock and socket and a settings
// folder, so instances of one test cannot meet those of another or a real one on the desktop.
// Start() keeps the processes it launches in processes_, and TearDown() kills what is still
// running before the folders go.
class Instance : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(fs::exists(kProgram.toStdString())) << "build harrow800 first";
        // The instance socket lies below this folder, and a Unix socket path holds only about a
        // hundred characters, so the root has to be short.
        root_ = ShortTempDir();
        ASSERT_FALSE(root_.empty());
        runtime_ = root_ / "run";
        config_ = root_ / "config";
        // The runtime folder is made here but config_ is not: tests use its absence as proof that
        // a run did not initialise.
        fs::create_directories(runtime_);
        ::chmod(root_.c_str(), 0700);
        ::chmod(runtime_.c_str(), 0700);
        // Changes to env_ reach only processes started afterwards; the environment of the test
        // program itself is changed separately below.
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_.string()));
        // A fallback instance folder stays inside root_.
        env_.insert("XDG_STATE_HOME", QString::fromStdString((root_ / "state").string()));
        // The offscreen platform lets instances create their windows on a machine without a
        // display.
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        env_.insert("HARROW_DEBUG", "1");
        env_.insert("XDG_STATE_HOME", QString::fromStdString((root_ / "state").string()));
        // The value is copied into a string before setenv(), which may invalidate the pointer that
        // getenv() returned.
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old)
            savedRuntime_ = old;
        // This process talks to the instances as a client of its own.
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }

    void TearDown() override {
        // The processes must be gone before remove_all(), or one of them could still write into
        // the tree while it is deleted. kill() sends SIGKILL, which also ends an instance that a
        // test has stopped with SIGSTOP.
        for (auto& p : processes_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(2000);
            }
        }
        // An empty savedRuntime_ means the variable was not set before the test, so it is removed
        // again instead of being set to an empty value.
        if (savedRuntime_)
            ::setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(root_);
    }

    // Launches the program and returns a pointer that processes_ owns, valid until the fixture is
    // destroyed. With withConfig the simulation and the test's settings folder are appended;
    // without it the arguments go through exactly as given. A failed start is reported with EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    QProcess* Start(QStringList args, bool withConfig = true) {
        if (withConfig)
            args << "--simulate"
                 << "--config-dir" << QString::fromStdString(config_.string());
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        // With an empty workingDir_ the process inherits the current folder of the test program.
        if (!workingDir_.empty())
            p->setWorkingDirectory(QString::fromStdString(workingDir_.string()));
        p->start(kProgram, args);
        EXPECT_TRUE(p->waitForStarted(5000));
        // Holding each process by unique_ptr keeps its address fixed when the vector grows;
        // callers keep that address and logs_ uses it as its key.
        processes_.push_back(std::move(p));
        return processes_.back().get();
    }

    // Collected stderr of a process, read through the event loop.
    QString Log(QProcess* p) {
        // Reading drains the QProcess buffer, so the pieces are gathered per process. Without
        // that, a line read by one call would be missing from the next.
        auto& text = logs_[p];
        text += QString::fromLocal8Bit(p->readAllStandardError());
        return text;
    }

    // Polls the gathered log until the line appears, the process ends or the time is up. Lines
    // from before the call count too, so a hit does not prove that the line is new.
    bool WaitForLog(QProcess* p, const QString& line, uint32_t ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (Log(p).contains(line))
                return true;
            // Output may have arrived between the check above and the end of the process, so the
            // log is read once more before giving up.
            if (p->state() == QProcess::NotRunning)
                return Log(p).contains(line);
            // Short slices let QProcess take in output and notice an exit while the overall time
            // limit is still kept.
            p->waitForReadyRead(50);
        }
        return Log(p).contains(line);
    }

    // A first instance that has finished its start (its first device scan is logged).
    QProcess* StartFirst(const QStringList& args = {}) {
        // Waiting for the scan line keeps a following second start from racing with this one. If
        // the line does not come the failure is recorded, but the process is still returned and
        // the test goes on.
        QProcess* p = Start(args);
        EXPECT_TRUE(WaitForLog(p, "[Unit1] 5555", 10000)) << Log(p).toStdString();
        return p;
    }

    // Runs a second start to its end; returns its run time in ms.
    qint64 RunSecond(const QStringList& args, int* exitCode = nullptr, bool withConfig = true) {
        // The clock starts before the launch, so the result includes the time the system needs to
        // create the process.
        QElapsedTimer t;
        t.start();
        QProcess* p = Start(args, withConfig);
        EXPECT_TRUE(p->waitForFinished(15000));
        if (exitCode)
            *exitCode = p->exitCode();
        return t.elapsed();
    }

    // Returns as soon as the end is seen, so ms is an upper bound for a process that ends but is
    // spent in full on one that stays.
    bool StillRunning(QProcess* p, int ms) { return !p->waitForFinished(ms); }

    // Creates config_ and puts the same short text into all four files, even the binary one: the
    // tests look only at whether these files exist. Call it before the instance starts.
    void MakeSettingsFiles() {
        fs::create_directories(config_);
        for (const char* f : kSettingsFiles)
            ASSERT_TRUE(plat::WriteFileAtomic(config_ / f,
                                              std::string_view("[Setting]\r\nLanguage=0\r\n")));
    }

    // workingDir_ stays empty unless a test sets it before calling Start().
    fs::path root_, runtime_, config_, workingDir_;
    QProcessEnvironment env_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    std::map<QProcess*, QString> logs_;
    std::optional<std::string> savedRuntime_;
};

// The second start must hand over to the first, which then shows its window, and leave with code
// 0.
TEST_F(Instance, SecondStartShowsTheFirstAndEndsQuickly) {
    QProcess* first = StartFirst();
    int code = -1;
    const qint64 ms = RunSecond({}, &code);
    EXPECT_EQ(code, 0);
    // A start that gets no answer takes at least 4.5 seconds in the hung-instance test, so this
    // bound fails if the handover ran into that wait.
    EXPECT_LT(ms, 1500);
    EXPECT_TRUE(WaitForLog(first, "[Unit1] ShowMainWindow(1, 0)", 3000))
        << Log(first).toStdString();
    EXPECT_TRUE(StillRunning(first, 300));
}

// A plain Destroy ends the running instance and must not touch its settings files.
TEST_F(Instance, DestroyEndsTheFirstAndKeepsItsSettings) {
    MakeSettingsFiles();
    // DestroyDelete without Destroy starts normally and means nothing.
    QProcess* first = StartFirst({"DestroyDelete"});
    int code = -1;
    const qint64 ms = RunSecond({"Destroy"}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_LT(ms, 5000);
    EXPECT_FALSE(StillRunning(first, 3000));
    // QProcess reports CrashExit for a process that died from a signal, so NormalExit shows that
    // the first instance was not killed by force.
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit) << "it ended by itself";
    for (const char* f : kSettingsFiles)
        EXPECT_TRUE(fs::exists(config_ / f)) << f;
}

TEST_F(Instance, DestroyDeleteMakesTheFirstDeleteItsSettings) {
    MakeSettingsFiles();
    QProcess* first = StartFirst();
    RunSecond({"Destroy", "DestroyDelete"});
    // The end of the first instance is awaited before the files are checked, because it may still
    // be deleting them while it closes.
    EXPECT_FALSE(StillRunning(first, 3000)) << Log(first).toStdString();
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    for (const char* f : kSettingsFiles)
        EXPECT_FALSE(fs::exists(config_ / f)) << f;
}

TEST_F(Instance, DestroyWithoutARunningInstanceEndsAtOnceWithoutStarting) {
    int code = -1;
    const qint64 ms = RunSecond({"Destroy"}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_LT(ms, 1500);
    // SetUp() leaves config_ uncreated, so the folder could exist here only if the Destroy run had
    // made it.
    EXPECT_FALSE(fs::exists(config_)) << "a Destroy run never initialises";
    // And the next start is a first instance again.
    QProcess* first = StartFirst();
    EXPECT_TRUE(StillRunning(first, 200));
}

// From a plain terminal: no X display and no Wayland, and Qt left to pick its platform.
TEST_F(Instance, WithoutADisplayWhatNeedsNoWindowWorksAndAWindowStartSaysWhy) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* output;  // in stdout, or in stderr for a failure
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: harrow800"},
        {{"--version"}, 0, "harrow800 "},
        {{"Destroy"}, 0, ""},
        {{}, 1, "harrow800: cannot show a window: no display"},
    };
    // SetUp() asked for the offscreen platform, which would hide the missing display, so that
    // variable is taken out along with both display names.
    QProcessEnvironment headless = env_;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        headless.remove(name);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Started directly and not through Start(), so neither the simulation nor the settings
        // options are added to the arguments.
        QProcess p;
        p.setProcessEnvironment(headless);
        p.start(kProgram, c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE((c.exitCode == 0 ? out : err).contains(QLatin1String(c.output)))
            << out.toStdString() << err.toStdString();
        // trimmed() drops the final line break, so a count of zero means that the message is a
        // single line.
        if (c.exitCode != 0) {
            EXPECT_EQ(err.trimmed().count(QLatin1Char('\n')), 0)
                << "one line: " << err.toStdString();
        }
    }
    EXPECT_FALSE(fs::exists(config_));
}

TEST_F(Instance, DestroyWithoutADisplayEndsTheRunningInstance) {
    QProcess* first = StartFirst();
    // Only the Destroy run loses its display; the first instance already runs offscreen.
    // XDG_RUNTIME_DIR stays in the copy, which is how the two still find each other.
    QProcessEnvironment headless = env_;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        headless.remove(name);
    QProcess p;
    p.setProcessEnvironment(headless);
    p.start(kProgram, {"Destroy"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_FALSE(StillRunning(first, 3000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
}

// Sends requests that are almost right and expects no effect, then sends the right one to show
// that the channel itself works.
TEST_F(Instance, CommandsWithAWrongGuardOrCodeAreIgnored) {
    QProcess* first = StartFirst();
    struct Frame {
        uint32_t message, wParam, lParam;
    };
    // Most rows differ from a valid request in one value. Flipping the lowest bit and the highest
    // bit of the guard shows that the whole 32-bit value is compared, and the last row pairs the
    // show message with the code meant for deleting.
    const Frame wrong[] = {
        {kMsgClose, PlainCommandCode, MessageGuard ^ 1u},
        {kMsgClose, PlainCommandCode, MessageGuard ^ 0x80000000u},
        {kMsgClose, PlainCommandCode ^ 1u, MessageGuard},
        {kMsgClose, 0, 0},
        {kMsgShow, PlainCommandCode, MessageGuard ^ 4u},
        {kMsgShow, DeleteCommandCode, MessageGuard},
    };
    // A new client is made for each frame and closed at the end of the pass. The result of Send()
    // is left unchecked, since what counts is how the first instance behaves.
    for (const auto& f : wrong) {
        plat::SingleInstance client(kInstanceName);
        ASSERT_EQ(client.Acquire(), plat::SingleInstance::Role::Second);
        EXPECT_EQ(client.FirstPid(), first->processId());
        client.Send(f.message, f.wParam, f.lParam, 1000);
    }
    // These 300 ms also give the first instance time to act on a frame, so the log is examined
    // only afterwards.
    EXPECT_TRUE(StillRunning(first, 300));
    EXPECT_FALSE(Log(first).contains("ShowMainWindow(1, 0)"));

    plat::SingleInstance client(kInstanceName);
    ASSERT_EQ(client.Acquire(), plat::SingleInstance::Role::Second);
    // The same close message with the right code and guard ends the instance, so the frames above
    // were ignored for their values and not because nothing arrived.
    EXPECT_TRUE(client.Send(kMsgClose, PlainCommandCode, MessageGuard, 1000));
    EXPECT_TRUE(client.WaitForFirstToEnd(5000));
}

// SIGSTOP freezes the first instance, so it can neither answer nor run its own exit; the Destroy
// run has to end it from outside. That is why the exit status is not checked here.
TEST_F(Instance, AHungFirstInstanceIsTerminatedByDestroy) {
    QProcess* first = StartFirst();
    ::kill(static_cast<pid_t>(first->processId()), SIGSTOP);
    QElapsedTimer t;
    t.start();
    // The stopped instance still accepts the connection (the kernel does) but never answers.
    RunSecond({"Destroy"});
    EXPECT_FALSE(StillRunning(first, 3000));
    // The lower bound shows that Destroy gives the instance several seconds to answer before it
    // uses force; the upper bound shows that it does not wait without end.
    EXPECT_GE(t.elapsed(), 4500);
    EXPECT_LT(t.elapsed(), 12000);
}

TEST_F(Instance, AKilledInstanceLeavesNothingThatBlocksTheNextStart) {
    QProcess* first = StartFirst();
    // SIGKILL cannot be handled, so the instance gets no chance to remove its files, unlike in the
    // SIGTERM tests.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(3000));
    // Its lock file and socket file are still there; the next start takes both over.
    QProcess* next = StartFirst();
    int code = -1;
    EXPECT_LT(RunSecond({}, &code), 1500);
    EXPECT_TRUE(WaitForLog(next, "[Unit1] ShowMainWindow(1, 0)", 3000));
    EXPECT_TRUE(StillRunning(next, 200));
}

TEST_F(Instance, OfTwoSimultaneousStartsOneStays) {
    // Start() is used because StartFirst() would wait for the first process to be ready and the
    // two would no longer compete.
    QProcess* a = Start({});
    QProcess* b = Start({});
    QElapsedTimer t;
    t.start();
    // The one that loses ends once the winner's server is up (about a device scan later).
    while (t.elapsed() < 15000 && a->state() != QProcess::NotRunning &&
           b->state() != QProcess::NotRunning) {
        // Each QProcess learns of its own end only while it is waited on.
        a->waitForFinished(25);
        b->waitForFinished(25);
    }
    // Two still running would mean that both took the role of first instance, none that both gave
    // way.
    const int running = (a->state() != QProcess::NotRunning) + (b->state() != QProcess::NotRunning);
    EXPECT_EQ(running, 1) << Log(a).toStdString() << "\n----\n" << Log(b).toStdString();
    QProcess* winner = a->state() != QProcess::NotRunning ? a : b;
    EXPECT_TRUE(StillRunning(winner, 300));
}

// SIGTERM must lead through the program's own exit: a normal status with code 0, and neither
// socket nor lock file left, in contrast to a killed instance.
TEST_F(Instance, SigtermEndsTheInstanceLikeItsExit) {
    QProcess* first = StartFirst();
    ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
    ASSERT_TRUE(first->waitForFinished(5000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_FALSE(fs::exists(runtime_ / (plat::InstanceFileName(kInstanceName) + ".socket")));
    EXPECT_FALSE(fs::exists(runtime_ / (plat::InstanceFileName(kInstanceName) + ".lock")));
}

// The cleanup on SIGTERM must work before the start is complete too, while the program waits at a
// message box.
TEST_F(Instance, SigtermWhileTheInitFailureBoxWaitsRemovesTheLockAndSocket) {
    // No skins: the start stops at its failure box, which nobody clicks on a headless run.
    const fs::path noData = root_ / "no-data";
    // The empty folder makes loading the skin fail. StartFirst() would not do here, as its device
    // scan line belongs to a start that succeeds.
    fs::create_directories(noData);
    QProcess* p = Start({"--data-dir", QString::fromStdString(noData.string())});
    ASSERT_TRUE(WaitForLog(p, "cannot load skin_main.ini", 10000)) << Log(p).toStdString();
    const fs::path socket = runtime_ / (plat::InstanceFileName(kInstanceName) + ".socket");
    const fs::path lock = runtime_ / (plat::InstanceFileName(kInstanceName) + ".lock");
    // Seeing the socket before the signal gives its absence afterwards a meaning: it was there and
    // has been removed.
    EXPECT_TRUE(fs::exists(socket));
    ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
    ASSERT_TRUE(p->waitForFinished(5000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_FALSE(fs::exists(lock));
}

TEST_F(Instance, AnEmptyPathIsAnErrorAndWritesNothing) {
    // An empty path taken as a relative one would end up in the current folder, so the processes
    // run in an empty folder that must still be empty at the end.
    workingDir_ = root_ / "cwd";
    fs::create_directories(workingDir_);
    const QStringList cases[] = {
        {"--simulate", "--config-dir", ""},
        {"--simulate", "--config-dir="},
        {"--simulate", "--data-dir="},
        {"--hid-socket="},
        {"--hid-socket", ""},
        {"--simulate", "--sim-memory="},
    };
    for (const QStringList& args : cases) {
        // The standard options are left out, as Start() would otherwise append a valid settings
        // folder after the faulty option.
        QProcess* p = Start(args, false);
        ASSERT_TRUE(p->waitForFinished(15000));
        const std::string shown = args.join(' ').toStdString();
        EXPECT_EQ(p->exitCode(), 2) << shown;
        // Takes the last argument that contains two dashes and cuts it at the equals sign:
        // "--config-dir=" gives "--config-dir". In the form with a separate empty value, the
        // filter drops that value and the option name remains.
        const QString option = args.filter(QStringLiteral("--")).last().section('=', 0, 0);
        EXPECT_TRUE(Log(p).contains(option + " needs a value")) << shown << Log(p).toStdString();
    }
    EXPECT_TRUE(fs::is_empty(workingDir_));
}

TEST_F(Instance, WhatAKilledWriteLeftBehindIsRemovedAtTheNextStart) {
    MakeSettingsFiles();
    // The pattern is a dot, the name of a settings or profile file, another dot and six letters or
    // digits.
    const char* const leftovers[] = {".Default2.K8.aZ09xY",           ".config_main.ini.Q1w2E3",
                                     ".Config_K8.ini.abcdef",         ".lightSyncData.bin.000000",
                                     ".customDefineColor.txt.ZZZZZZ", ".macro.kiv.9x9x9x"};
    // The user's own files, some named like temporary files.
    const char* const theirs[] = {"notes.txt", ".mynotes.backup", ".profile-export.2024ab",
                                  ".Default6.K8.aZ09xY", ".config.ini.Q1w2E3"};
    for (const char* f : leftovers)
        ASSERT_TRUE(plat::WriteFileAtomic(config_ / f, std::string_view("half")));
    for (const char* f : theirs)
        ASSERT_TRUE(plat::WriteFileAtomic(config_ / f, std::string_view("mine")));
    // The folder is examined right after this call, so the cleanup has to be done by the time the
    // first device scan is logged.
    StartFirst();
    for (const char* f : leftovers)
        EXPECT_FALSE(fs::exists(config_ / f)) << f;
    for (const char* f : theirs)
        EXPECT_EQ(plat::ReadTextFile(config_ / f).value_or("?"), "mine") << f;
    for (const char* f : kSettingsFiles)
        EXPECT_TRUE(fs::exists(config_ / f)) << f;
}

// Without a runtime folder, another local user may have made the name a /tmp fallback
// would take, open to all. The instances meet in the user's own state folder instead.
TEST_F(Instance, WithoutARuntimeFolderASecondStartStillHandsOver) {
    const fs::path taken = fs::path("/tmp") / ("harrow800-" + std::to_string(::geteuid()));
    // True only if this test made the folder. One that was there before is used as it is and not
    // removed at the end.
    const bool made = ::mkdir(taken.c_str(), 0777) == 0;
    // mkdir() has its mode reduced by the umask, for example 0777 to 0755, so the full mode is set
    // again with chmod().
    if (made) {
        ::chmod(taken.c_str(), 0777);
        // Only root can give a folder away; with uid 65534 as its owner it really belongs to
        // somebody else.
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(taken.c_str(), 65534, 65534), 0);
        }
    }
    env_.remove("XDG_RUNTIME_DIR");
    QProcess* first = StartFirst();
    // The socket has to be in the state folder below root_, which XDG_STATE_HOME names, and the
    // second start must find it there without further help.
    EXPECT_TRUE(fs::exists(root_ / "state" / "harrow800" / "run" /
                           (plat::InstanceFileName(kInstanceName) + ".socket")));
    int code = -1;
    RunSecond({}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(WaitForLog(first, "[Unit1] ShowMainWindow(1, 0)", 3000))
        << Log(first).toStdString();
    EXPECT_TRUE(StillRunning(first, 300));
    if (made)
        ::rmdir(taken.c_str());
}

// Without a runtime folder, another user made the fallback folder first, open to all: it
// is passed over for a private one of ours, where the second start finds the first, and
// the first cleans up what a killed write left.
TEST_F(Instance, AFallbackFolderAnotherUserMadeIsPassedOver) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    const fs::path app = root_ / "state" / "harrow800";
    // The first fallback choice is prepared in advance, and below it is opened to all and handed
    // to uid 65534.
    fs::create_directories(app / "run");
    ASSERT_EQ(::chmod((app / "run").c_str(), 0777), 0);
    ASSERT_EQ(::chown((app / "run").c_str(), 65534, 65534), 0);
    MakeSettingsFiles();
    ASSERT_TRUE(plat::WriteFileAtomic(config_ / ".macro.kiv.aZ09xY", std::string_view("half")));
    env_.remove("XDG_RUNTIME_DIR");

    QProcess* first = StartFirst();
    const std::string socket = plat::InstanceFileName(kInstanceName) + ".socket";
    // The instance moves on to the next name, run.1, and the check after this one shows that it
    // put nothing into the foreign folder.
    EXPECT_TRUE(fs::exists(app / "run.1" / socket)) << Log(first).toStdString();
    EXPECT_TRUE(fs::is_empty(app / "run"));
    EXPECT_FALSE(fs::exists(config_ / ".macro.kiv.aZ09xY"));
    int code = -1;
    const qint64 ms = RunSecond({}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_LT(ms, 1500) << "the second start hands over and ends";
    EXPECT_TRUE(WaitForLog(first, "[Unit1] ShowMainWindow(1, 0)", 3000))
        << Log(first).toStdString();
    EXPECT_TRUE(StillRunning(first, 300));
}

// With no folder to guard the instance in, the program still runs, and still removes what
// a killed write left in its settings folder.
TEST_F(Instance, AnUnguardedStartStillCleansUp) {
    MakeSettingsFiles();
    ASSERT_TRUE(plat::WriteFileAtomic(config_ / ".Default1.K8.aZ09xY", std::string_view("half")));
    // All three variables have to go: without XDG_STATE_HOME the state folder would by convention
    // be looked for below HOME.
    env_.remove("XDG_RUNTIME_DIR");
    env_.remove("XDG_STATE_HOME");
    env_.remove("HOME");
    QProcess* first = StartFirst();
    EXPECT_TRUE(Log(first).contains("no private folder for the instance lock"))
        << Log(first).toStdString();
    EXPECT_FALSE(fs::exists(config_ / ".Default1.K8.aZ09xY"));
}

// The client side of the next test, run as another user.
TEST(InstanceClient, DISABLED_SendCloseTo) {
    // gtest skips tests with the DISABLED_ prefix in a normal run; the next test starts this one
    // explicitly and passes the socket path in the environment.
    const char* path = std::getenv("HARROW_TEST_SOCKET");
    ASSERT_NE(path, nullptr);
    TestApp();
    QLocalSocket s;
    s.connectToServer(QString::fromLocal8Bit(path));
    ASSERT_TRUE(s.waitForConnected(2000)) << s.errorString().toStdString();
    // Message, code and guard are all correct, so the user id of the sender is what is left to
    // refuse.
    plat::InstanceFrame f{kMsgClose, PlainCommandCode, MessageGuard,
                          static_cast<uint32_t>(::getpid())};
    const auto bytes = f.Encode();
    s.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    s.waitForBytesWritten(1000);
    // Gives an answer up to a second to arrive, so that finding no bytes afterwards means
    // something.
    s.waitForReadyRead(1000);
    EXPECT_EQ(s.bytesAvailable(), 0) << "another user's request must not be answered";
}

// Runs this test program again as uid 65534 and lets it send a valid close request; the first
// instance must log the refusal and keep running.
TEST_F(Instance, AnotherUsersConnectionIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    if (QProcess::execute("setpriv", {"--version"}) != 0)
        GTEST_SKIP() << "no setpriv";
    QProcess* first = StartFirst();
    // Open the way to the socket so that only the peer check stands in between.
    const fs::path socket = runtime_ / (plat::InstanceFileName(kInstanceName) + ".socket");
    ::chmod(root_.c_str(), 0755);
    ::chmod(runtime_.c_str(), 0755);
    ::chmod(socket.c_str(), 0777);

    // The link leads to the running test program, so the client needs no separate executable.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    QProcess client;
    QProcessEnvironment env = env_;
    env.insert("HARROW_TEST_SOCKET", QString::fromStdString(socket.string()));
    client.setProcessEnvironment(env);
    client.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                             QString::fromStdString(self), "--gtest_also_run_disabled_tests",
                             "--gtest_filter=InstanceClient.DISABLED_SendCloseTo"});
    ASSERT_TRUE(client.waitForFinished(10000));
    const QString out = QString::fromLocal8Bit(client.readAll());
    // Exit code 126 conventionally means that a command was found but could not be executed. That
    // concerns where the tests were built, so the test is skipped and not failed.
    if (out.contains("Permission denied") || client.exitCode() == 126)
        GTEST_SKIP() << "the test program is not reachable for uid 65534: " << out.toStdString();
    // The client's exit code carries the result of its own checks, including that no answer came
    // back.
    EXPECT_EQ(client.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(WaitForLog(first, "refused a connection of uid 65534", 3000))
        << Log(first).toStdString();
    EXPECT_TRUE(StillRunning(first, 300));
}

}  // namespace
