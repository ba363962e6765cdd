// The /proc watcher: a process started after it begins is reported with the program it
// runs (for a Wine-named loader, the Windows program of its command line); what ran
// before is not, and nothing is reported once it stops.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <map>

#include "platform/system/window_watcher.h"
#include "platform/ui/event_pump.h"
#include "tests/support/test_app.h"

namespace {

class ProcWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override {
        for (auto& p : processes_) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
    // A copy of the shell under the given name, kept alive until the test ends.
    qint64 StartAs(const QString& name, const QStringList& extra) {
        const QString path = dir_.filePath(name);
        if (!QFile::exists(path)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), path));
        }
        auto p = std::make_unique<QProcess>();
        // "; :" keeps the shell itself running instead of it becoming sleep.
        p->start(path, QStringList{QStringLiteral("-c"), QStringLiteral("sleep 30; :")} + extra);
        EXPECT_TRUE(p->waitForStarted(3000));
        const qint64 pid = p->processId();
        processes_.push_back(std::move(p));
        return pid;
    }
    QTemporaryDir dir_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(ProcWatcherTest, ReportsProgramsStartedWhileItRuns) {
    const qint64 before = StartAs(QStringLiteral("game-old"), {});
    std::map<int64_t, QString> seen;
    auto watcher = plat::MakeProcWatcher(50);
    ASSERT_TRUE(watcher->Start([&](const plat::NewProgram& p) { seen[p.pid] = p.program; }));
    const qint64 native = StartAs(QStringLiteral("game-b"), {});
    const qint64 wine =
        StartAs(QStringLiteral("wine64-preloader"), {QStringLiteral("C:\\Games\\GameB.exe")});
    ASSERT_TRUE(plat::WaitUntil([&] { return seen.count(native) && seen.count(wine); }, 5000));
    EXPECT_EQ(seen[native], dir_.filePath(QStringLiteral("game-b")));
    EXPECT_EQ(seen[wine], QStringLiteral("C:\\Games\\GameB.exe"));
    EXPECT_EQ(seen.count(before), 0u) << "a program that was running already is not new";

    watcher->Stop();
    EXPECT_FALSE(watcher->Running());
    seen.clear();
    StartAs(QStringLiteral("game-b"), {});
    plat::WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(seen.empty());
}

TEST(ProgramOfProcess, UnreadableOrMissingProcessesGiveNothing) {
    EXPECT_EQ(plat::ProgramOfProcess(0), QString());
    EXPECT_EQ(plat::ProgramOfProcess(-5), QString());
    EXPECT_EQ(plat::ProgramOfProcess(1LL << 40), QString());
    EXPECT_FALSE(plat::ProgramOfProcess(QCoreApplication::applicationPid()).isEmpty());
}

}  // namespace
