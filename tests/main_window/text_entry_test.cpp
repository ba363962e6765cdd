// The text-entry dialog on its product skin: the program picker, Enter and Escape in the
// edit, a press elsewhere committing the text, and which files count as programs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "dialogs/setting_dialog.h"
#include "host/host_services.h"
#include "skin/skin.h"
#include "tests/main_window/main_window_fixture.h"

namespace mainwindow {
namespace {

// The first case checks IsLaunchableProgram against real files in a temporary folder; the others
// drive a TFormEdit through ExecuteText. Run queues the user's actions before making that call, so
// they happen while the dialog is open. The returned number tells how the dialog ended: 1 after
// Enter confirms, 2 after a cancel or a failed page load.
TEST(TextEntry, ProgramsAreExecutablesOrWindowsPrograms) {
    QTemporaryDir dir;
    auto make = [&](const char* name, bool executable) {
        QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        f.close();
        ::chmod(path.toLocal8Bit().constData(), executable ? 0755 : 0644);
        return path;
    };
    EXPECT_TRUE(IsLaunchableProgram(make("game", true)));
    // Without an execute bit the name has to decide, whatever its letter case.
    EXPECT_TRUE(IsLaunchableProgram(make("Game.EXE", false)));
    EXPECT_FALSE(IsLaunchableProgram(make("notes.txt", false)));
    EXPECT_FALSE(IsLaunchableProgram(dir.filePath(QStringLiteral("missing.exe"))));
    // A folder normally carries execute bits too, so the permission alone must not be enough.
    EXPECT_FALSE(IsLaunchableProgram(dir.path())) << "a folder";
}

class TextEntryDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // Widgets need a running QApplication, so this comes before the dialog is constructed.
        TestApp();
        SetAppPaths(BuildDataDir(), root_.path().toStdString());
        edit_ = std::make_unique<TFormEdit>();
    }
    // Runs the dialog; `during` acts on it while it is open.
    int Run(const QString& value, std::function<void(TFormEdit&)> during) {
        // A zero timer fires only once events are processed, which happens inside ExecuteText; the
        // captured references stay valid during that call.
        QTimer::singleShot(0, [&] { during(*edit_); });
        return edit_->ExecuteText(QStringLiteral("skin_lanuch_program.ini"), nullptr, value,
                                  QStringLiteral("Launch Program"), QString(), QString());
    }
    // Declared before edit_, so the dialog is destroyed before its folder is removed.
    QTemporaryDir root_;
    std::unique_ptr<TFormEdit> edit_;
};

TEST_F(TextEntryDialog, BrowserFillsThePathAndEscapeGoesBackToIt) {
    edit_->BrowseForProgram = [](const QString& start) {
        EXPECT_EQ(start, QStringLiteral("/old/path"));
        return QStringLiteral("/usr/bin/game");
    };
    const int result = Run(QStringLiteral("/old/path"), [](TFormEdit& e) {
        ASSERT_TRUE(e.TntEditExeName->isVisible());
        Click(e.Page(), QStringLiteral("browser"));
        EXPECT_EQ(e.TntEditExeName->text(), QStringLiteral("/usr/bin/game"));
        e.TntEditExeName->setText(QStringLiteral("typed"));
        // The first Escape drops "typed" and restores the picked path, not "/old/path", and leaves
        // the dialog open.
        QTest::keyClick(e.TntEditExeName, Qt::Key_Escape);
        EXPECT_EQ(e.TntEditExeName->text(), QStringLiteral("/usr/bin/game"));
        QTest::keyClick(e.TntEditExeName, Qt::Key_Escape);  // nothing typed: cancels
    });
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(IsDialogOpen());
}

TEST_F(TextEntryDialog, EnterConfirmsAndALongTextIsCut) {
    const int result = Run(QString(), [](TFormEdit& e) {
        e.TntEditExeName->setText(QString(600, QLatin1Char('a')));
        QTest::keyClick(e.TntEditExeName, Qt::Key_Return);
    });
    EXPECT_EQ(result, 1);
    // Of the 600 characters set, 520 remain, still readable after the dialog has closed.
    EXPECT_EQ(edit_->TntEditExeName->text().size(), 520);
}

TEST_F(TextEntryDialog, APageThatCannotBeLoadedIsCancelled) {
    // Called directly, with no queued action to close a dialog, so the call has to return by
    // itself.
    EXPECT_EQ(edit_->ExecuteText(QStringLiteral("skin_missing.ini"), nullptr, QString(), QString(),
                                 QString(), QString()),
              2);
    EXPECT_FALSE(IsDialogOpen());
}

}  // namespace
}  // namespace mainwindow
