// The profile manager dialog on its product skin: what typing, Enter, Escape, presses
// elsewhere, the profile buttons, Apply and Cancel leave in the table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "core/k8_profile.h"
#include "device/device_k8.h"
#include "dialogs/profile_manager_page.h"
#include "dialogs/setting_dialog.h"
#include "host/host_services.h"
#include "host/shell_hook.h"
#include "platform/system/atomic_file.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_surface.h"
#include "tests/main_window/main_window_fixture.h"

namespace mainwindow {
namespace {

template <std::size_t N>
QString Text(const std::array<char16_t, N>& buffer) {
    return QString::fromUtf16(buffer.data());
}

template <std::size_t N>
void Put(std::array<char16_t, N>& buffer, const QString& text) {
    buffer.fill(0);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), buffer.begin());
}

// Records what "Profile Apply" hands the caller; an import brings a profile named
// "Imported" that the reload (mode -1) puts into the caller's table.
class RecordingHost : public ProfileManagerHost {
public:
    explicit RecordingHost(ProfileNameTable* caller) : caller_(caller) {}
    int ShowProfileManager(int mode, const QRect&) override {
        modes.push_back(mode);
        if (mode == -1 && imported >= 0) {
            caller_->currentProfile = 0;
            Put(caller_->profileName[static_cast<std::size_t>(imported)],
                QStringLiteral("Imported"));
        }
        applied.push_back(*caller_);
        return caller_->currentProfile;
    }
    void ImportProfile(int profile) override { imported = profile; }
    void ExportProfile(int profile) override { exported = profile; }
    std::vector<int> modes;
    std::vector<ProfileNameTable> applied;
    int imported = -1, exported = -1;

private:
    ProfileNameTable* caller_;
};

// A pointer press and release on a control, through the window's own mouse events.
void PressControl(TFormEdit& e, const QString& name, Qt::MouseButton button) {
    TSkinButton* c = FindControl(e.Page(), name);
    ASSERT_NE(c, nullptr) << name.toStdString();
    const QPoint at((c->HitArea.left + c->HitArea.right) / 2,
                    (c->HitArea.top + c->HitArea.bottom) / 2);
    // The pointer comes over the control first, as a real one does.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), e.Image1->mapToGlobal(QPointF(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(e.Image1, &move);
    QTest::mousePress(e.Image1, button, {}, at);
    QTest::mouseRelease(e.Image1, button, {}, at);
}

class ProfileManagerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        SetAppPaths(BuildDataDir(), root_.path().toStdString());
        edit_ = std::make_unique<TFormEdit>();
        for (int i = 0; i < 5; ++i)
            Put(table_.profileName[i], QStringLiteral("PROFILE%1").arg(i + 1));
        Put(table_.profileExePath[0], QStringLiteral("/usr/games/old"));
        SetProfileManagerHost(&host_);
    }
    void TearDown() override { SetProfileManagerHost(nullptr); }

    int Run(std::function<void(TFormEdit&)> during) {
        QTimer::singleShot(0, [&] {
            QApplication::setActiveWindow(edit_.get());
            during(*edit_);
        });
        // A step that failed before closing the dialog must not leave it open.
        QTimer::singleShot(5000, edit_.get(), [this] { edit_->Finish(-1); });
        return edit_->ExecuteProfiles(QStringLiteral("skin_profile_manager.ini"), table_, 0, 0, 0,
                                      0);
    }
    static void Press(TFormEdit& e, const QString& name, Qt::MouseButton button) {
        PressControl(e, name, button);
    }

    QTemporaryDir root_;
    ProfileNameTable table_;
    RecordingHost host_{&table_};
    std::unique_ptr<TFormEdit> edit_;
};

TEST_F(ProfileManagerDialog, TypedNamesAreCommittedByTheNextLeftPress) {
    const int result = Run([](TFormEdit& e) {
        EXPECT_TRUE(e.TntEditName->hasFocus() || !QApplication::focusWidget());
        EXPECT_EQ(e.TntEditName->text(), QStringLiteral("PROFILE1"));
        e.TntEditName->setText(QStringLiteral("Arena"));
        Press(e, QStringLiteral("Profile2"), Qt::LeftButton);
        // Profile 1 kept the typed name before profile 2 was shown.
        EXPECT_EQ(e.WorkingProfiles()->currentProfile, 1);
        EXPECT_EQ(Text(e.WorkingProfiles()->profileName[0]), QStringLiteral("Arena"));
        EXPECT_EQ(e.TntEditName->text(), QStringLiteral("PROFILE2"));
        EXPECT_TRUE(IsChecked(e.Page(), QStringLiteral("Profile2")));
        EXPECT_FALSE(IsChecked(e.Page(), QStringLiteral("Profile1")));
        // With HARROW_RENDER_DIR set the face is saved there for a look.
        if (const char* dir = std::getenv("HARROW_RENDER_DIR"))
            e.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/profile_manager.png"));
        // A name typed straight before "Ok" is stored too.
        e.TntEditName->setText(QStringLiteral("Strategy"));
        Press(e, QStringLiteral("Ok"), Qt::LeftButton);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Text(table_.profileName[0]), QStringLiteral("Arena"));
    EXPECT_EQ(Text(table_.profileName[1]), QStringLiteral("Strategy"));
    EXPECT_EQ(table_.currentProfile, 1);
}

TEST_F(ProfileManagerDialog, EditRules) {
    const int result = Run([&](TFormEdit& e) {
        // Enter stores, cut to 20 characters, and the dialog stays.
        e.TntEditName->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
        QTest::keyClick(e.TntEditName, Qt::Key_Return);
        EXPECT_EQ(Text(e.WorkingProfiles()->profileName[0]),
                  QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        EXPECT_TRUE(e.Running());
        // Escape drops a typed name.
        e.TntEditName->setText(QStringLiteral("dropped"));
        QTest::keyClick(e.TntEditName, Qt::Key_Escape);
        EXPECT_EQ(e.TntEditName->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        // A right press beside the path box restores the stored path.
        e.TntEditExeName->setText(QStringLiteral("/half/typed"));
        Press(e, QStringLiteral("Caption Profile Path"), Qt::RightButton);
        EXPECT_EQ(e.TntEditExeName->text(), QStringLiteral("/usr/games/old"));
        // A path of 600 characters is cut to 520.
        e.TntEditExeName->setText(QString(600, QLatin1Char('p')));
        QTest::keyClick(e.TntEditExeName, Qt::Key_Return);
        EXPECT_EQ(Text(e.WorkingProfiles()->profileExePath[0]).size(), 520);
        // "browser" stores the chosen program for the current profile, by the path its
        // process will show: a link's target.
        const QString game = root_.filePath(QStringLiteral("arena-bin"));
        QString link = root_.filePath(QStringLiteral("arena"));
        QFile(game).open(QIODevice::WriteOnly);
        QFile::link(game, link);
        e.BrowseForProgram = [&](const QString&) { return link; };
        Press(e, QStringLiteral("browser"), Qt::LeftButton);
        EXPECT_EQ(Text(e.WorkingProfiles()->profileExePath[0]),
                  QFileInfo(game).canonicalFilePath());
        Press(e, QStringLiteral("Cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(result, 2);
    // Cancel leaves the caller's table as it was.
    EXPECT_EQ(Text(table_.profileName[0]), QStringLiteral("PROFILE1"));
    EXPECT_EQ(Text(table_.profileExePath[0]), QStringLiteral("/usr/games/old"));
}

TEST_F(ProfileManagerDialog, ApplyThenCancelKeepsWhatWasApplied) {
    SetShellHook(true, true);
    const int result = Run([&](TFormEdit& e) {
        EXPECT_FALSE(IsShellHookActive()) << "no switching while the manager is open";
        e.TntEditName->setText(QStringLiteral("Applied"));
        Press(e, QStringLiteral("Profile Apply"), Qt::LeftButton);
        EXPECT_TRUE(e.Running());
        e.TntEditName->setText(QStringLiteral("Not applied"));
        Press(e, QStringLiteral("Cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(result, 2);
    ASSERT_EQ(host_.modes, std::vector<int>{1});
    EXPECT_EQ(Text(host_.applied[0].profileName[0]), QStringLiteral("Applied"));
    EXPECT_EQ(Text(table_.profileName[0]), QStringLiteral("Applied"));
    EXPECT_TRUE(IsShellHookActive());
    EXPECT_FALSE(IsDialogOpen());
    SetShellHook(false, true);
}

TEST_F(ProfileManagerDialog, ImportReloadsTheTableAndAppliesIt) {
    const int result = Run([&](TFormEdit& e) {
        Press(e, QStringLiteral("Profile3"), Qt::LeftButton);
        Press(e, QStringLiteral("Export"), Qt::LeftButton);
        Press(e, QStringLiteral("Import"), Qt::LeftButton);
        EXPECT_EQ(e.WorkingProfiles()->currentProfile, 2) << "the shown profile stays";
        EXPECT_EQ(e.TntEditName->text(), QStringLiteral("Imported"));
        Press(e, QStringLiteral("Cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(host_.exported, 2);
    EXPECT_EQ(host_.imported, 2);
    EXPECT_EQ(host_.modes, (std::vector<int>{-1, 1}));
    EXPECT_EQ(Text(host_.applied.back().profileName[2]), QStringLiteral("Imported"));
    EXPECT_EQ(host_.applied.back().currentProfile, 2);
}

// The page without a window: its edits, a fake host and the two tables are all it needs.
TEST(ProfileManagerPageAlone, PressesStoreOrDropAndImportTakesTheReloadedTable) {
    TestApp();
    QLineEdit name, path;
    name.show();
    path.show();
    ProfileNameTable caller;
    Put(caller.profileName[1], QStringLiteral("Two"));
    ProfileNameTable working = caller;
    RecordingHost host(&caller);
    ProfileManagerPage page(nullptr, &name, &path, working, caller, &host);
    page.ShowItem(1);
    EXPECT_EQ(name.text(), QStringLiteral("Two"));
    name.setText(QStringLiteral("Dropped"));
    page.Press(nullptr, Qt::RightButton);
    EXPECT_EQ(name.text(), QStringLiteral("Two"));
    name.setText(QStringLiteral("Kept"));
    path.setText(QStringLiteral("/usr/games/kept"));
    page.Press(&name, Qt::LeftButton);  // on the name box: only the path is stored
    EXPECT_EQ(Text(working.profileName[1]), QStringLiteral("Two"));
    EXPECT_EQ(Text(working.profileExePath[1]), QStringLiteral("/usr/games/kept"));
    host.imported = -1;
    EXPECT_TRUE(page.Click(QStringLiteral("Import")));
    EXPECT_EQ(host.imported, 1);
    EXPECT_EQ(host.modes, (std::vector<int>{-1, 1}));
    EXPECT_EQ(working.currentProfile, 1) << "the shown profile stays";
    EXPECT_EQ(Text(caller.profileName[1]), QStringLiteral("Imported"));
    EXPECT_EQ(name.text(), QStringLiteral("Imported"));
    EXPECT_FALSE(page.Click(QStringLiteral("Ok"))) << "left to the window";
}

// "Profile Apply" and "Ok" commit the names and programs and show the chosen profile; the
// mouse is not written, the active profile stays, and the profiles' other edits that no
// "Apply" of the main window confirmed stay out of the files.
TEST(ProfileManagerCommit, ShowsTheChosenProfileAndWritesNamesOnly) {
    WindowRig rig;
    TForm1& f = rig.Start();
    ASSERT_TRUE(rig.Settle());
    auto* k8 = TClassDeviceK8::Instance();
    ASSERT_NE(k8, nullptr);
    ASSERT_EQ(k8->shownProfile, 0);
    const auto memory = rig.Memory();
    const auto ini = plat::ReadTextFile(rig.ConfigDir() / "Config_K8.ini");
    const auto fileOf = [&](int n) {
        auto bytes = plat::ReadWholeFile(k8->ProfileFilePath(n), 1 << 20);
        return bytes ? core::ProfileImage::FromFileBytes(*bytes) : std::nullopt;
    };
    const auto stored1 = fileOf(1);
    ASSERT_TRUE(stored1.has_value());
    // Edits on the pages that were not applied.
    k8->Profile(0).settings.lightBrightness ^= 1;
    k8->Profile(1).settings.reportRate = k8->Profile(1).settings.reportRate == core::kRate2000Hz
                                             ? core::kRate4000Hz
                                             : core::kRate2000Hz;
    std::vector<uint8_t> memoryAfterApply;
    int shownAfterApply = -1;
    QTimer::singleShot(0, [&] {
        TFormEdit& e = rig.Edit();
        QApplication::setActiveWindow(&e);
        PressControl(e, QStringLiteral("Profile2"), Qt::LeftButton);
        e.TntEditName->setText(QStringLiteral("Arena"));
        PressControl(e, QStringLiteral("Profile Apply"), Qt::LeftButton);
        rig.Settle();
        memoryAfterApply = rig.Memory();
        shownAfterApply = k8->shownProfile;
        PressControl(e, QStringLiteral("Ok"), Qt::LeftButton);
    });
    QTimer::singleShot(10000, &rig.Edit(), [&] { rig.Edit().Finish(2); });
    EXPECT_EQ(f.ShowProfileManager(0, QRect()), 1);
    ASSERT_TRUE(rig.Settle());

    EXPECT_EQ(shownAfterApply, 1);
    EXPECT_EQ(k8->shownProfile, 1);
    EXPECT_EQ(k8->activeProfile, 0);
    EXPECT_TRUE(memoryAfterApply == memory) << "Apply wrote to the mouse";
    EXPECT_TRUE(rig.Memory() == memory) << "Ok wrote to the mouse";
    EXPECT_EQ(plat::ReadTextFile(rig.ConfigDir() / "Config_K8.ini"), ini);
    const auto file1 = fileOf(1);
    ASSERT_TRUE(file1.has_value());
    EXPECT_EQ(core::TextOf(file1->name), u"Arena");
    EXPECT_EQ(file1->settings, stored1->settings) << "an edit no Apply confirmed was saved";
    EXPECT_EQ(fileOf(0)->settings.lightBrightness, k8->Profile(0).settings.lightBrightness ^ 1);
}

TEST_F(ProfileManagerDialog, APageThatCannotBeLoadedIsCancelled) {
    EXPECT_EQ(edit_->ExecuteProfiles(QStringLiteral("skin_missing.ini"), table_, 0, 0, 0, 0), 2);
    EXPECT_FALSE(IsDialogOpen());
}

}  // namespace
}  // namespace mainwindow
