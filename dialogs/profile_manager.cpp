// TFormEdit::ExecuteProfiles: the game-profile manager, where the five profiles get their
// names and the programs that switch to them when they start.
#include <QApplication>
#include <algorithm>

#include "controls/host_controls.h"
#include "controls/modal_runner.h"
#include "core/language_rows.h"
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

// Cleared first, cut to the room left for the terminator.
template <std::size_t N>
void Store(std::array<char16_t, N>& buffer, const QString& text) {
    buffer.fill(u'\0');
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(text.size()), N - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, buffer.begin());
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

void TFormEdit::ShowProfileItem(int i) {
    if (profiles_ == nullptr || i < 0 || i >= ProfileNameTable::kProfiles)
        return;
    profiles_->currentProfile = i;
    const auto n = static_cast<std::size_t>(i);
    TntEditName->setText(Text(profiles_->profileName[n]));
    TntEditExeName->setText(Text(profiles_->profileExePath[n]));
    if (page_ != nullptr) {
        SetCaption(page_, ButtonName(i), TntEditName->text());
        for (int k = 0; k < ProfileNameTable::kProfiles; ++k)
            SetChecked(page_, ButtonName(k), k == i);
    }
}

void TFormEdit::ProfileStore(QLineEdit* edit) {
    const auto n = static_cast<std::size_t>(profiles_->currentProfile);
    if (edit == TntEditName)
        Store(profiles_->profileName[n], edit->text());
    else
        Store(profiles_->profileExePath[n], edit->text());
}

void TFormEdit::ProfileEditEnter(QLineEdit* edit) {
    ProfileStore(edit);
    ShowProfileItem(profiles_->currentProfile);
}

// Both edits are committed (or restored) before the profile is shown again, so showing
// it after the first does not wipe what was typed into the second.
void TFormEdit::ProfilePress(QWidget* target, Qt::MouseButton button) {
    const auto n = static_cast<std::size_t>(profiles_->currentProfile);
    bool changed = false;
    for (QLineEdit* edit : {TntEditName, TntEditExeName}) {
        if (!edit->isVisible() || target == edit)
            continue;
        if (button == Qt::LeftButton) {
            ProfileStore(edit);
            changed = true;
        } else if (button != Qt::RightButton) {
            continue;
        }
        edit->setText(edit == TntEditName ? Text(profiles_->profileName[n])
                                          : Text(profiles_->profileExePath[n]));
    }
    if (changed && page_ != nullptr)
        SetCaption(page_, ButtonName(profiles_->currentProfile), Text(profiles_->profileName[n]));
}

void TFormEdit::ProfileApply() {
    if (callerProfiles_ == nullptr)
        return;
    *callerProfiles_ = *profiles_;
    ShowProfileManager(1, QRect());
}

void TFormEdit::ProfileClick(const QString& name) {
    for (int i = 0; i < ProfileNameTable::kProfiles; ++i) {
        if (name == ButtonName(i)) {
            ShowProfileItem(i);
            return;
        }
    }
    ProfileManagerHost* host = GetProfileManagerHost();
    if (name == QLatin1String("Profile Apply")) {
        ProfileApply();
    } else if (name == QLatin1String("Import")) {
        if (host == nullptr)
            return;
        const int current = profiles_->currentProfile;
        host->ImportProfile(current);
        // The imported file brings its own name and program: take the device's table.
        if (callerProfiles_ != nullptr) {
            ShowProfileManager(-1, QRect());
            *profiles_ = *callerProfiles_;
            profiles_->currentProfile = current;
        }
        for (int k = 0; k < ProfileNameTable::kProfiles; ++k) {
            if (page_ != nullptr)
                SetCaption(page_, ButtonName(k),
                           Text(profiles_->profileName[static_cast<std::size_t>(k)]));
        }
        ShowProfileItem(current);
        ProfileApply();
    } else if (name == QLatin1String("Export")) {
        if (host != nullptr)
            host->ExportProfile(profiles_->currentProfile);
    }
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
