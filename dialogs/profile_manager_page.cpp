/*
 * Edits one profile at a time through two line edits, with a row of buttons that carry the profile
 * names. Typed text goes from the line edits through Store into the working table, where
 * currentProfile says which entry it belongs to. ShowItem takes the opposite way, from the table
 * to the edits and buttons. Apply copies the working table over the caller's and then calls the
 * host. Setup comes first, since it captions the buttons, places the edits and shows the starting
 * profile.
 */
#include "dialogs/profile_manager_page.h"

#include <QLineEdit>
#include <algorithm>

#include "controls/host_controls.h"
#include "core/language_rows.h"
#include "host/host_services.h"
#include "skin/skin.h"
#include "skin/skin_button.h"

namespace {

constexpr TColorRef kWhite = 0xFFFFFF;
constexpr int kProfileGroup = 1;

// Control names count from one while the tables count from zero: index 0 is "Profile1".
QString ButtonName(int i) {
    return QStringLiteral("Profile%1").arg(i + 1);
}

template <std::size_t N>
QString Text(const std::array<char16_t, N>& buffer) {
    // Without a terminator the end is the array's own end, so a completely filled buffer is still
    // read within its bounds.
    const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
    return QString::fromUtf16(buffer.data(), static_cast<qsizetype>(end - buffer.begin()));
}

// Cleared first, cut to the room left for the terminator.
template <std::size_t N>
void Put(std::array<char16_t, N>& buffer, const QString& text) {
    buffer.fill(u'\0');
    // With N = 4, "abcdef" is kept as "abc" and the last unit stays null from the fill.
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

void ProfileManagerPage::Setup() {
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
        // Each button has a label beside it, "Profile1_1" for "Profile1". The label shows the
        // fixed number, the button the name the user gave.
        const QString label = name + QStringLiteral("_1");
        MakeCheckBox(page_, name, kProfileGroup, false);
        Button(page_, name, Text(working_.profileName[static_cast<std::size_t>(i)]));
        SetCaptionFourColors(
            page_, label, GetLanguageText(core::kRowProfile) + QString::number(i + 1), 0, 10,
            0x808080, 0xC0C0C0, 0xFFFFFF, 0x4B4B4B, 0, false, false, false, SkinRect{});
        LinkControls(page_, name, label, true, true, false);
    }
    // The two places get empty captions because the line edits are laid over them next.
    SetCaption(page_, QStringLiteral("Profile name"), QString());
    SetCaption(page_, QStringLiteral("Gaming path to executeable"), QString());
    PlaceControlOnSkin(page_, QStringLiteral("Profile name"), name_, kNoColor, kNoColor, false);
    PlaceControlOnSkin(page_, QStringLiteral("Gaming path to executeable"), path_, kNoColor,
                       kNoColor, false);
    ShowItem(working_.currentProfile);
}

ProfileManagerPage::ProfileManagerPage(TSkin* page, QLineEdit* name, QLineEdit* path,
                                       ProfileNameTable& working, ProfileNameTable& caller,
                                       ProfileManagerHost* host)
    : page_(page), name_(name), path_(path), working_(working), caller_(caller), host_(host) {}

// Loads both edits from the working table, so text that was typed but not stored is replaced.
// Switching profiles keeps such text because the left press on the button has already gone through
// Press, which stores it under the old profile. An index out of range changes nothing.
void ProfileManagerPage::ShowItem(int i) {
    if (i < 0 || i >= ProfileNameTable::kProfiles)
        return;
    working_.currentProfile = i;
    const auto n = static_cast<std::size_t>(i);
    name_->setText(Text(working_.profileName[n]));
    path_->setText(Text(working_.profileExePath[n]));
    if (page_ != nullptr) {
        // The caption is read back from the edit, which cuts text to its maximum length, so button
        // and edit show the same name.
        SetCaption(page_, ButtonName(i), name_->text());
        // Every button is set, not just the new one: for i = 2 "Profile3" goes down and the others
        // come up.
        for (int k = 0; k < ProfileNameTable::kProfiles; ++k)
            SetChecked(page_, ButtonName(k), k == i);
    }
}

// Writes to the working table alone; any edit other than name_ counts as the program path.
void ProfileManagerPage::Store(QLineEdit* edit) {
    const auto n = static_cast<std::size_t>(working_.currentProfile);
    if (edit == name_)
        Put(working_.profileName[n], edit->text());
    else
        Put(working_.profileExePath[n], edit->text());
}

// Showing the profile again puts the stored form, cut if it was too long, back into the edit and
// renews the button's caption. It reloads the other edit as well.
void ProfileManagerPage::Enter(QLineEdit* edit) {
    Store(edit);
    ShowItem(working_.currentProfile);
}

void ProfileManagerPage::Escape(QLineEdit*) {
    ShowItem(working_.currentProfile);
}

EditPage::KeyAction ProfileManagerPage::Key(QLineEdit* edit, int key) {
    if (key == Qt::Key_Escape)
        Escape(edit);
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Enter(edit);
    else
        return KeyAction::None;
    return KeyAction::Handled;
}

// Both edits are committed (or restored) before the profile is shown again, so showing
// it after the first does not wipe what was typed into the second.
void ProfileManagerPage::Press(QWidget* target, Qt::MouseButton button) {
    const auto n = static_cast<std::size_t>(working_.currentProfile);
    bool changed = false;
    for (QLineEdit* edit : {name_, path_}) {
        // A hidden edit is left out, and so is the one pressed, where the user is still typing;
        // the other edit is settled even then.
        if (!edit->isVisible() || target == edit)
            continue;
        if (button == Qt::LeftButton) {
            Store(edit);
            changed = true;
        } else if (button != Qt::RightButton) {
            // Buttons other than left and right neither store nor drop.
            continue;
        }
        // After a left press this shows the text as the table holds it; after a right press it
        // brings back the earlier text.
        edit->setText(edit == name_ ? Text(working_.profileName[n])
                                    : Text(working_.profileExePath[n]));
    }
    // The button's caption can only have changed if something was stored.
    if (changed && page_ != nullptr)
        SetCaption(page_, ButtonName(working_.currentProfile), Text(working_.profileName[n]));
}

// The copy comes first because the host commits the caller's table, not the working one.
void ProfileManagerPage::Apply() {
    caller_ = working_;
    if (host_ != nullptr)
        host_->ShowProfileManager(1, QRect());
}

bool ProfileManagerPage::Click(const QString& control) {
    for (int i = 0; i < ProfileNameTable::kProfiles; ++i) {
        if (control == ButtonName(i)) {
            ShowItem(i);
            return true;
        }
    }
    if (control == QLatin1String("Profile Apply")) {
        Apply();
    } else if (control == QLatin1String("Import")) {
        // Without a host the click still counts as handled, but nothing is imported.
        if (host_ == nullptr)
            return true;
        // Remembered because the whole working table, its currentProfile included, is overwritten
        // below.
        const int current = working_.currentProfile;
        host_->ImportProfile(current);
        // The imported file brings its own name and program: take the device's table.
        host_->ShowProfileManager(-1, QRect());
        working_ = caller_;
        working_.currentProfile = current;
        // The whole table was replaced, so all the captions are renewed, while ShowItem alone
        // would renew one.
        for (int k = 0; k < ProfileNameTable::kProfiles && page_ != nullptr; ++k)
            SetCaption(page_, ButtonName(k),
                       Text(working_.profileName[static_cast<std::size_t>(k)]));
        ShowItem(current);
        // Hands the table back with the restored currentProfile.
        Apply();
    } else if (control == QLatin1String("Export")) {
        if (host_ != nullptr)
            host_->ExportProfile(working_.currentProfile);
    } else {
        return false;
    }
    return true;
}
