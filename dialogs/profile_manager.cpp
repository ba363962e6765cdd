// TFormEdit::ExecuteProfiles: the game-profile manager, where the five profiles get their
// names and the programs that switch to them when they start.
#include <QApplication>
#include <algorithm>

#include "controls/host_controls.h"
#include "controls/modal_runner.h"
#include "core/language_rows.h"
#include "dialogs/profile_manager_page.h"
#include "dialogs/setting_dialog.h"
#include "host/host_services.h"
#include "host/shell_hook.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_surface.h"

namespace {
constexpr TColorRef kWhite = 0xFFFFFF;
constexpr int kProfileGroup = 1;

QString ButtonName(int i) {
    return QStringLiteral("Profile%1").arg(i + 1);
}

template <std::size_t N>
QString Text(const std::array<char16_t, N>& buffer) {
    const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
    return QString::fromUtf16(buffer.data(), static_cast<qsizetype>(end - buffer.begin()));
}

void Button(TSkin* page, const QString& name, const QString& text) {
    SetCaptionFourColors(page, name, text, 0, 11, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x4B4B4B, fsBold,
                         false, false, false, SkinRect{});
}

void Label(TSkin* page, const char* name, int row, int size) {
    SetCaptionUniform(page, QLatin1String(name), GetLanguageText(row), 0, size, kWhite, fsBold,
                      true, true, false, SkinRect{});
}
}  // namespace

ProfileManagerPage* TFormEdit::Profiles() {
    if (profiles_ == nullptr || callerProfiles_ == nullptr) {
        profilePage_.reset();
        return nullptr;
    }
    if (!profilePage_ || !profilePage_->Over(page_, *profiles_)) {
        profilePage_ =
            std::make_unique<ProfileManagerPage>(page_, TntEditName, TntEditExeName, *profiles_,
                                                 *callerProfiles_, GetProfileManagerHost());
    }
    return profilePage_.get();
}

void TFormEdit::ShowProfileItem(int i) {
    if (ProfileManagerPage* p = Profiles())
        p->ShowItem(i);
}

int TFormEdit::ExecuteProfiles(const QString& skinFile, ProfileNameTable& table, int left, int top,
                               int right, int bottom) {
    if (loop_)
        return 2;
    SetDialogOpen(true);
    SetShellHook(false, false);
    HideChildControls(this);
    FreePage();
    result_ = 2;
    page_ = CreateSkinPage(
        GetSkinPath(), skinFile, this, Image1,
        [this](TSkin* page, TSkinButton* control) { SkinClick(page, control); }, 0, 0, 0, 0);
    if (page_ == nullptr) {
        SetShellHook(true, false);
        SetDialogOpen(false);
        return 2;
    }
    ProfileNameTable working = table;
    working.currentProfile = std::clamp(working.currentProfile, 0, ProfileNameTable::kProfiles - 1);
    profiles_ = &working;
    callerProfiles_ = &table;

    PlaceModalPage(page_, QRect(left, top, right - left, bottom - top));

    Label(page_, "Caption Title", 198, 16);
    Label(page_, "Caption Profile List", 199, 12);
    Label(page_, "Caption Profile Item", 200, 12);
    Label(page_, "Caption Profile Name", 201, 10);
    Label(page_, "Caption Hint Profile Name", 201, 8);
    Label(page_, "Caption Profile Path", 202, 10);
    Button(page_, QStringLiteral("Ok"), GetLanguageText(core::kRowOk));
    Button(page_, QStringLiteral("Cancel"), GetLanguageText(core::kRowCancel));
    Button(page_, QStringLiteral("Profile Apply"), GetLanguageText(core::kRowApply));
    for (int i = 0; i < ProfileNameTable::kProfiles; ++i) {
        const QString name = ButtonName(i);
        const QString label = name + QStringLiteral("_1");
        MakeCheckBox(page_, name, kProfileGroup, false);
        Button(page_, name, Text(working.profileName[static_cast<std::size_t>(i)]));
        SetCaptionFourColors(
            page_, label, GetLanguageText(core::kRowProfile) + QString::number(i + 1), 0, 10,
            0x808080, 0xC0C0C0, 0xFFFFFF, 0x4B4B4B, 0, false, false, false, SkinRect{});
        LinkControls(page_, name, label, true, true, false);
    }
    SetCaption(page_, QStringLiteral("Profile name"), QString());
    SetCaption(page_, QStringLiteral("Gaming path to executeable"), QString());
    PlaceControlOnSkin(page_, QStringLiteral("Profile name"), TntEditName, kNoColor, kNoColor,
                       false);
    PlaceControlOnSkin(page_, QStringLiteral("Gaming path to executeable"), TntEditExeName,
                       kNoColor, kNoColor, false);
    ShowProfileItem(working.currentProfile);
    qApp->installEventFilter(this);
    RunModalWindow(this, page_, loop_, [&] {
        DebugLog(QStringLiteral("[Edit] shown %1 at %2,%3").arg(skinFile).arg(x()).arg(y()));
        if (TntEditName->isVisible()) {
            TntEditName->setFocus();
            TntEditName->selectAll();
        }
    });
    qApp->removeEventFilter(this);
    profiles_ = nullptr;
    callerProfiles_ = nullptr;
    if (result_ == 1)
        table = working;
    HideChildControls(this);
    FreePage();
    SetShellHook(true, false);
    SetDialogOpen(false);
    if (auto* owner = dynamic_cast<QWidget*>(GetHostWindow()); owner && owner->isVisible())
        owner->activateWindow();
    return result_;
}
