// The look and start folder of the file dialogs the program opens: every one in the skins'
// dark palette, the first in the home folder, the next of its kind where the last file
// was chosen; the edits select text in the dark palette's colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "dialogs/setting_dialog.h"
#include "platform/widgets/dark_palette.h"
#include "platform/widgets/file_dialogs.h"
#include "tests/main_window/main_window_fixture.h"

namespace mainwindow {
namespace {

struct Seen {
    bool shown = false;
    QColor window, highlight;
    QString folder;
};

// Notes the next file dialog's look and folder and answers it with `file` (or cancels);
// gives up after some seconds, so a dialog that never opens ends the test.
void AnswerNextFileDialog(Seen* seen, const QString& file, int tries = 200) {
    QTimer::singleShot(20, [=] {
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                dialog = d;
        }
        if (dialog == nullptr) {
            if (tries > 0)
                AnswerNextFileDialog(seen, file, tries - 1);
            return;
        }
        seen->shown = true;
        seen->window = dialog->palette().color(QPalette::Window);
        seen->highlight = dialog->palette().color(QPalette::Highlight);
        seen->folder = dialog->directory().absolutePath();
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(file);
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(file);
        static_cast<QDialog*>(dialog)->accept();
    });
}

class FileDialogLook : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("HOME"))
            savedHome_ = old;
        home_ = rig_.Root() / "home";
        std::filesystem::create_directories(home_ / "games");
        ::setenv("HOME", home_.c_str(), 1);
        rig_.Start();
    }
    void TearDown() override {
        if (savedHome_)
            ::setenv("HOME", savedHome_->c_str(), 1);
    }
    QString Home(const char* name = "") const {
        return QString::fromStdString((home_ / name).lexically_normal().string());
    }
    WindowRig rig_;
    std::filesystem::path home_;
    std::optional<std::string> savedHome_;
};

TEST_F(FileDialogLook, OpenDialogsAreDarkAndStartAtHomeThenWhereTheLastFileWasChosen) {
    const QPalette dark = plat::DarkSkinPalette();
    const QString program = Home("games/game");
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    f.close();

    Seen first, second;
    AnswerNextFileDialog(&first, program);
    EXPECT_EQ(rig_.Edit().BrowseForProgram(QString()), program);
    ASSERT_TRUE(first.shown);
    EXPECT_EQ(first.window, dark.color(QPalette::Window)) << "the program picker is light";
    EXPECT_EQ(first.highlight, dark.color(QPalette::Highlight));
    EXPECT_EQ(QDir(first.folder), QDir(Home())) << first.folder.toStdString();

    AnswerNextFileDialog(&second, QString());
    EXPECT_EQ(rig_.Edit().BrowseForProgram(QString()), QString());
    ASSERT_TRUE(second.shown);
    EXPECT_EQ(QDir(second.folder), QDir(Home("games"))) << second.folder.toStdString();

    // A profile is another kind of file: its dialog starts at home.
    Seen import;
    AnswerNextFileDialog(&import, QString());
    rig_.Click(rig_.Form().MainSkin, QStringLiteral("Import"));
    ASSERT_TRUE(import.shown);
    EXPECT_EQ(import.window, dark.color(QPalette::Window));
    EXPECT_EQ(QDir(import.folder), QDir(Home())) << import.folder.toStdString();
}

TEST_F(FileDialogLook, EditsBoxesAndQtsOwnBoxesUseTheDarkPalette) {
    const QPalette dark = plat::DarkSkinPalette();
    QLineEdit edit;
    EXPECT_EQ(edit.palette().color(QPalette::Highlight), dark.color(QPalette::Highlight))
        << "selected text in light-theme blue";
    QMessageBox box;  // as the file dialogs make for "File not found"
    EXPECT_EQ(box.palette().color(QPalette::Window), dark.color(QPalette::Window));
}

// Qt's texts in the language of one program end with it: the next program of the same
// process starts in English.
TEST(ToolkitTranslations, EndWithTheProgramThatLoadedThem) {
    TestApp();
    const QString english = QCoreApplication::translate("QPlatformTheme", "Cancel");
    {
        WindowRig rig;
        TForm1& f = rig.Start();
        if (!plat::LoadToolkitTranslations(QStringLiteral("de"), &f))
            GTEST_SKIP() << "no German translations of Qt installed";
        EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), english);
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), english);
}

}  // namespace
}  // namespace mainwindow
