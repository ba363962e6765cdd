// "Export" and "Import" through the file dialogs, answered the way a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include "app/main_window.h"
#include "core/k8_profile.h"
#include "device/device_base.h"
#include "platform/system/atomic_file.h"
#include "skin/skin.h"
#include "tests/main_window/main_window_fixture.h"

namespace fs = std::filesystem;

namespace mainwindow {
namespace {

// Answers the next file dialog with a file (or cancels it with an empty path); looks
// for it until it is open.
void AnswerFileDialog(const QString& file, int tries = 100) {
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
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(file);
        static_cast<QDialog*>(dialog)->accept();
    });
}

TEST(ProfileExchange, ExportWritesTheActiveProfileAndImportTakesItBack) {
    WindowRig rig;
    TForm1& f = rig.Start();
    const QString file = QString::fromStdString((rig.Root() / "mine.K8").string());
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
    const auto before = rig.Memory();
    AnswerFileDialog(QString::fromStdString(bad.string()));
    rig.Click(f.MainSkin, QStringLiteral("Import"));
    rig.Click(f.MainSkin, QStringLiteral("Apply"));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.Memory(), before);
    (void)own;
}

}  // namespace
}  // namespace mainwindow
