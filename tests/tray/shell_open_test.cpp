/*
 * Checks which way ShellOpen takes for a path: starting an executable file directly, passing other
 * files and folders to the desktop's URL handler, or refusing with a log line. UrlCatcher stands
 * in for the desktop, so a path that was handed over shows up in its list and nothing is really
 * opened. Small scripts leave marker files behind, which tell whether, where and with which
 * arguments they ran.
 */
#include "platform/system/shell_open.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "platform/ui/event_pump.h"
#include "tests/support/test_app.h"

namespace {

// Receives the file URLs the desktop handler would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its method name, so Open has to remain a slot of a Q_OBJECT class;
    // renaming it means changing this string too.
    UrlCatcher() { QDesktopServices::setUrlHandler("file", this, "Open"); }
    // The registration is global and would otherwise point to a destroyed object in the next test.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> urls;
public Q_SLOTS:
    void Open(const QUrl& url) { urls.push_back(url); }
};

QString WriteScript(const QString& dir, const QString& body, bool executable) {
    QString path = dir + "/launch me.sh";
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    auto perms = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        perms |= QFile::ExeOwner;
    f.setPermissions(perms);
    return path;
}

bool WaitForFile(const QString& path) {
    // A new file raises no Qt event, so the timer keeps the event loop waking up for the condition
    // to be tested again.
    QTimer poll;
    poll.start(20);
    return plat::WaitUntil([&] { return QFile::exists(path); }, 5000);
}

TEST(ShellOpen, ExecutableStartsDetachedInItsFolderWithoutAShell) {
    TestApp();
    QTemporaryDir tmp;
    // Shell syntax in the folder name stays a name.
    const QString dir = tmp.path() + "/a b;$(touch pwned)";
    ASSERT_TRUE(QDir().mkpath(dir));
    // The script uses relative names, so finding its files in dir proves the working folder. It
    // touches started before it creates args, so waiting for args covers both.
    const QString script = WriteScript(dir, "touch started; echo \"$#\" > args", true);
    UrlCatcher catcher;
    std::vector<QString> log;
    EXPECT_TRUE(plat::ShellOpen(script, [&](const QString& l) { log.push_back(l); }));
    ASSERT_TRUE(WaitForFile(dir + "/args"));
    EXPECT_TRUE(QFile::exists(dir + "/started"));
    QFile args(dir + "/args");
    // The shell creates args empty before echo fills it; existence alone would be too early to
    // read.
    plat::WaitUntil([&] { return args.size() > 0; }, 2000);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll().trimmed(), "0");
    EXPECT_FALSE(QFile::exists(tmp.path() + "/pwned"));
    EXPECT_FALSE(QFile::exists(dir + "/pwned"));
    EXPECT_TRUE(catcher.urls.isEmpty());
    EXPECT_TRUE(log.empty());
}

TEST(ShellOpen, OtherFilesAndFoldersGoToTheDesktopHandler) {
    TestApp();
    QTemporaryDir tmp;
    const QString document = WriteScript(tmp.path(), "touch started", false);
    UrlCatcher catcher;
    EXPECT_TRUE(plat::ShellOpen(document));
    EXPECT_TRUE(plat::ShellOpen(tmp.path()));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(document));
    EXPECT_EQ(catcher.urls[1], QUrl::fromLocalFile(tmp.path()));
    // Allows a wrongly started script 200 ms to leave its marker before its absence is checked.
    plat::WaitUntil([] { return false; }, 200);
    EXPECT_FALSE(QFile::exists(tmp.path() + "/started"));
}

TEST(ShellOpen, RefusesWhatItCannotOpen) {
    TestApp();
    UrlCatcher catcher;
    const QString cases[] = {
        "",
        "C:\\Games\\Game.exe",
        "c:/Games/Game.exe",
        "\\\\server\\share\\tool.exe",
        "/no/such/file/anywhere",
        "relative/tool",
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path.toStdString());
        std::vector<QString> log;
        EXPECT_FALSE(plat::ShellOpen(path, [&](const QString& l) { log.push_back(l); }));
        // A refusal is reported exactly once, so a caller needn't add a message of its own.
        EXPECT_EQ(log.size(), 1u);
    }
    EXPECT_TRUE(catcher.urls.isEmpty());
}

// A drive letter and colon count only at the start: "d:" is enough, while the C: inside a longer
// Unix path is not.
TEST(ShellOpen, WindowsForm) {
    EXPECT_TRUE(plat::IsWindowsStylePath("C:\\x"));
    EXPECT_TRUE(plat::IsWindowsStylePath("d:"));
    EXPECT_FALSE(plat::IsWindowsStylePath("/home/user/C:/x"));
    EXPECT_FALSE(plat::IsWindowsStylePath("/opt/game"));
}

TEST(FakeShellOpenerDeathTest, OpeningUnaskedAborts) {
    plat::FakeShellOpener fake;
    // The statement runs in a child process, so the abort ends that child and the test program
    // goes on.
    EXPECT_DEATH(fake.Open("/bin/true"), "without AllowOpening");
}

}  // namespace

#include "shell_open_test.moc"
