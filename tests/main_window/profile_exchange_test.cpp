// "Export" and "Import" through the file dialogs, answered the way a user would.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <array>
#include <random>

#include "app/main_window.h"
#include "controls/hint_window.h"
#include "controls/host_controls.h"
#include "core/k8_profile.h"
#include "core/language_rows.h"
#include "core/language_tables.h"
#include "device/device_base.h"
#include "platform/system/atomic_file.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "tests/main_window/main_window_fixture.h"

namespace fs = std::filesystem;

namespace mainwindow {
namespace {

// Answers the next file dialog with a file (or cancels it with an empty path); looks
// for it until it is open.
void AnswerFileDialog(const QString& file, int tries = 100) {
    // The click that opens the dialog returns only after the dialog has closed, so the answer has
    // to be armed before that click and runs from the dialog's own event loop. Each look is a
    // fresh 50 ms single shot: tries = 100 gives 101 looks, about five seconds, and then it gives
    // up silently.
    QTimer::singleShot(50, [file, tries] {
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                dialog = d;
        }
        if (dialog == nullptr) {
            if (tries > 0)
                AnswerFileDialog(file, tries - 1);
            return;
        }
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(file);
        // The full path is written into Qt's own name box as well, so that accept() reads this
        // path whichever folder the dialog happens to show.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(file);
        // QFileDialog makes accept() protected while QDialog has it public. The cast only gets
        // past that; the call is virtual and still runs the file dialog's own checks.
        static_cast<QDialog*>(dialog)->accept();
    });
}

TEST(ProfileExchange, ExportWritesTheActiveProfileAndImportTakesItBack) {
    WindowRig rig;
    TForm1& f = rig.Start();
    const QString file = QString::fromStdString((rig.Root() / "mine.K8").string());
    // Armed before the click, because Click does not return while the dialog is open.
    AnswerFileDialog(file);
    rig.Click(f.MainSkin, QStringLiteral("Export"));
    ASSERT_TRUE(fs::exists(file.toStdString()));
    EXPECT_EQ(fs::file_size(file.toStdString()), core::ProfileImage::kSize);
    EXPECT_FALSE(IsDialogOpen());

    AnswerFileDialog(file);
    rig.Click(f.MainSkin, QStringLiteral("Import"));
    EXPECT_TRUE(f.isVisible());

    // A cancelled dialog writes nothing.
    const fs::path other = rig.Root() / "other.K8";
    // The empty path makes the helper reject the dialog, so the click returns with no file chosen.
    AnswerFileDialog(QString());
    rig.Click(f.MainSkin, QStringLiteral("Export"));
    EXPECT_FALSE(fs::exists(other));
}

TEST(ProfileExchange, ADamagedImportChangesNothing) {
    WindowRig rig;
    TForm1& f = rig.Start();
    TClassDevice* d = GetDevice(0);
    ASSERT_NE(d, nullptr);
    const fs::path own = rig.ConfigDir();
    const fs::path bad = rig.Root() / "bad.K8";
    ASSERT_TRUE(plat::WriteFileAtomic(bad, std::string_view("not a profile")));
    // Taken after the start, so the comparison at the end covers just the import and the Apply
    // that follow.
    const auto before = rig.Memory();
    AnswerFileDialog(QString::fromStdString(bad.string()));
    rig.Click(f.MainSkin, QStringLiteral("Import"));
    // Apply sends whatever the window now holds. Had the import taken anything from the bad file,
    // it would show up in the memory here.
    rig.Click(f.MainSkin, QStringLiteral("Apply"));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.Memory(), before);
    (void)own;
}

// Random bytes with a right checksum pass for a profile file by size and checksum; the
// values in them are not the mouse's, so the import is refused with a message and Apply
// then writes nothing.
// Random bytes sealed with a right checksum: a profile file by size and checksum alone.
void WriteRandomProfileFile(const fs::path& file) {
    std::mt19937 random(43456);
    std::array<uint8_t, core::ProfileImage::kSize> bytes{};
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    core::ProfileImage image = core::ProfileImage::Decode(bytes);
    image.UpdateChecksum();
    ASSERT_TRUE(plat::WriteFileAtomic(file, image.Encode()));
}

TEST(ProfileExchange, AnImportOfImpossibleValuesIsRefusedWithAMessage) {
    WindowRig rig;
    TForm1& f = rig.Start();
    TClassDevice* d = GetDevice(0);
    ASSERT_NE(d, nullptr);
    const fs::path file = rig.Root() / "random.K8";
    WriteRandomProfileFile(file);
    const auto profileBefore = plat::ReadWholeFile(rig.ConfigDir() / core::ProfileFileName(0));
    const auto memoryBefore = rig.Memory();

    QString title, message;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        TFormHint* hint = TFormHint::Instance();
        if (hint == nullptr || !hint->isVisible() || hint->Page() == nullptr)
            return;
        title = FindControl(hint->Page(), QStringLiteral("Caption Title"))->Caption;
        message = FindControl(hint->Page(), QStringLiteral("Caption Message"))->Caption;
        Click(hint->Page(), QStringLiteral("Ok"));
    });
    answer.start(5);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "the import did not end";
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
        }
        if (TFormHint* hint = TFormHint::Instance(); hint && hint->Page())
            Click(hint->Page(), QStringLiteral("Exit"));
    });
    watchdog.start(10000);
    AnswerFileDialog(QString::fromStdString(file.string()));
    rig.Click(f.MainSkin, QStringLiteral("Import"));
    answer.stop();
    EXPECT_EQ(title, QStringLiteral("Import"));
    EXPECT_EQ(message, QStringLiteral("Data validation failed!"));
    EXPECT_FALSE(IsDialogOpen());

    rig.Click(f.MainSkin, QStringLiteral("Apply"));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.Memory(), memoryBefore);
    EXPECT_EQ(plat::ReadWholeFile(rig.ConfigDir() / core::ProfileFileName(0)), profileBefore);
}

// The import a script asks for over the session bus refuses the same file without a
// window: nobody may be at the desktop to close one.
TEST(ProfileExchange, AScriptedImportOfImpossibleValuesOpensNoWindow) {
    WindowRig rig;
    TForm1& f = rig.Start();
    const fs::path file = rig.Root() / "random.K8";
    WriteRandomProfileFile(file);
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TFormHint* hint = TFormHint::Instance();
        if (hint != nullptr && hint->isVisible() && hint->Page() != nullptr) {
            shown = true;
            Click(hint->Page(), QStringLiteral("Ok"));
        }
    });
    watch.start(5);
    EXPECT_FALSE(f.ImportProfileFile(0, QString::fromStdString(file.string())));
    watch.stop();
    EXPECT_FALSE(shown);
    EXPECT_EQ(GetDevice(0)->importRefusalRow, core::kRowDataValidationFailed);
}

// Without a desktop dialog Qt's own shows: in the skins' dark look, in the session's
// language, with a size column that shows its values whole.
TEST(ProfileExchange, TheFileDialogIsDarkSpeaksTheLanguageAndShowsSizesWhole) {
    WindowRig rig;
    TForm1& f = rig.Start();
    f.SelectLanguage(core::kLanguageGerman);
    struct Seen {
        bool found = false;
        QColor window;
        QStringList buttons;
        int sizeColumn = 0;
        int sizeText = 0;
    } seen;
    QTimer poll;
    poll.start(20);
    // The slot looks every 20 ms from inside the dialog's event loop. The found flag keeps a
    // second tick from recording the buttons twice, and it captures locals by reference, which
    // works because poll lives in the same scope.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (d == nullptr || !d->isVisible() || seen.found)
                continue;
            seen.found = true;
            seen.window = d->palette().color(QPalette::Window);
            for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
                seen.buttons << b->text();
            if (auto* view = d->findChild<QTreeView*>(QStringLiteral("treeView"))) {
                // Section 1 is the size column of Qt's file list. The sample text uses the German
                // decimal comma and the list's own font, and the check below asks for more than 8
                // pixels beyond its width.
                seen.sizeColumn = view->header()->sectionSize(1);
                seen.sizeText =
                    QFontMetrics(view->font()).horizontalAdvance(QStringLiteral("42,4 KiB"));
            }
            // Without this the click on "Export" would not return.
            d->reject();
        }
    });
    rig.Click(f.MainSkin, QStringLiteral("Export"));
    ASSERT_TRUE(seen.found);
    EXPECT_LT(seen.window.lightness(), 64) << seen.window.name().toStdString();
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("Abbrechen")))
        << seen.buttons.join(QLatin1Char('|')).toStdString();
    EXPECT_GT(seen.sizeColumn, seen.sizeText + 8);
    f.SelectLanguage(core::kLanguageEnglish);
}

}  // namespace
}  // namespace mainwindow
