// The main window's command buttons, told apart by their control names.
#include <QFileInfo>

#include "app/main_window.h"
#include "app/manual_window.h"
#include "controls/file_choice.h"
#include "controls/host_controls.h"
#include "core/button_assignment.h"
#include "core/language_rows.h"
#include "core/macro_record.h"
#include "device/device_base.h"
#include "device/device_registry.h"
#include "platform/system/shell_open.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "update/update_window.h"

namespace {

// Position in this list decides the action (see MainSkinClick).
constexpr const char* kMainClickControls[] = {
    "Min",
    "Exit",
    "Ok",
    "Apply",
    "Cancel",
    "Help",
    "Web",
    "Page Pos",
    "Language",
    "Prev Device Page",
    "Next Device Page",
    "Profile Select",
    "Profile Management",
    "Update Tool",
    "Device Select Popup",
    "RESET DEFAULT",
    "Reset",
    "Import",
    "Export",
    "Light Sync",
    "Update Button",
};

// Each value is the position of its name in kMainClickControls, from "Min" at 0 to "Update Button"
// at 20. An entry must be added, moved or removed in both places at once.
enum MainClick {
    kMin,
    kExit,
    kOk,
    kApply,
    kCancel,
    kHelp,
    kWeb,
    kPagePos,
    kLanguage,
    kPrevDevice,
    kNextDevice,
    kProfileSelect,
    kProfileManagement,
    kUpdateTool,
    kDeviceSelect,
    kResetDefault,
    kReset,
    kImport,
    kExport,
    kLightSync,
    kUpdateButton,
};
// Compares only the lengths, 21 names against 20 + 1. Two entries swapped in one of the lists
// still compile and would run each other's action.
static_assert(std::size(kMainClickControls) == kUpdateButton + 1);

using core::kRowDefault;
using core::kRowResetAdvice;
using core::kRowResetQuestion;

// The comparison is exact and case-sensitive, so "Reset" and "RESET DEFAULT" stay two different
// commands. An unknown name gives -1, which ends in the default branch of the switch.
int ClickIndex(const QString& name) {
    for (int i = 0; i < static_cast<int>(std::size(kMainClickControls)); ++i) {
        if (name == QLatin1String(kMainClickControls[i]))
            return i;
    }
    return -1;
}

// "Page1".."Page4": the tab index, else -1.
int TabIndex(const QString& name) {
    // The length test keeps out longer names such as "Page Pos". "Page3" has the digit 3 and
    // returns 2; "Page5" fails the range test, and a letter has the digit value -1, which fails it
    // too.
    if (name.size() == 5 && name.startsWith(QLatin1String("Page"))) {
        const int n = name.at(4).digitValue();
        if (n >= 1 && n <= 4)
            return n - 1;
    }
    return -1;
}

}  // namespace

// Receives the clicks on the main skin through the callback that BuildMainWindow registers. Tabs
// are recognised first and go to ShowPage; other names are looked up in the command list, and
// names found in neither are ignored.
void TForm1::MainSkinClick(TSkin* page, TSkinButton* control) {
    if (page == nullptr || control == nullptr)
        return;
    // This is a copy, so the later test for "Ok" still sees the clicked name, whatever the apply
    // step did to the skin.
    const QString name = control->Name;
    if (const int tab = TabIndex(name); tab >= 0) {
        ShowPage(tab);
        return;
    }
    TClassDevice* current = GetCurrentDevice();
    switch (ClickIndex(name)) {
        case kMin:
            showMinimized();
            break;
        case kOk:
        case kApply:
            ApplyAllDevices();
            // Ok is Apply followed by closing. Exit and Cancel close without applying.
            if (ClickIndex(name) == kOk)
                close();
            break;
        case kExit:
        case kCancel:
            close();
            break;
        case kHelp:
        case kWeb: {
            const auto manual = paths_.dataDir / "manual" / "index.html";
            // The manual's own window is the fallback, used when there is no shell opener or when
            // it reports that it could not open the file.
            if (!services_.shellOpener ||
                !services_.shellOpener->Open(QString::fromStdString(manual.string())))
                ShowManualWindow(manual);
            break;
        }
        case kPagePos:
            // This control only marks where the device pages are placed. BuildMainWindow reads its
            // position and hides it.
            break;
        case kLanguage:
            // The mark is brought up to date before the menu opens, and the tag of the chosen item
            // is what SelectLanguage receives.
            MarkCurrentLanguage();
            PopupMenuWithCallback(
                TntPopupMenuLanguage, MainSkin, control,
                [this](QAction*, int tag) { SelectLanguage(tag); }, false);
            CloseSkinPopups();
            break;
        case kPrevDevice:
            PrevDevice();
            break;
        case kNextDevice:
            NextDevice();
            break;
        case kProfileSelect:
            ProfileSelectPopup(control);
            break;
        case kProfileManagement: {
            // The dialog opens beside the main window, right of the control's right edge.
            QRect area = Bounds();
            // Moves the rectangle without resizing it: a window at x 100 and a control whose right
            // edge is 60 give an area that starts at 160.
            area.translate(control->Rect.right, 0);
            ShowProfileManager(0, area);
            break;
        }
        case kUpdateTool:
            // Also with nothing pending while the current device is connected (the
            // control is enabled then): the window offers a file of the user's choice.
            if (formUpdate_ && IsControlEnabled(page, control->Name)) {
                formUpdate_->setFont(font());
                formUpdate_->OpenUpdateWindow(false, false);
            }
            break;
        case kUpdateButton:
            // This way into the update window needs a pending update, unlike the tool button
            // above. The second argument tells the two ways apart.
            if (formUpdate_ && UpdateCount > 0) {
                formUpdate_->setFont(font());
                formUpdate_->OpenUpdateWindow(false, true);
            }
            break;
        case kDeviceSelect:
            DeviceSelectPopup(control);
            break;
        case kResetDefault:
            // The device is tested first, so no question appears when there is nothing to reset.
            // Only the answer 1 goes on.
            if (current != nullptr &&
                ShowMessageBox(QStringLiteral("skin_message.ini"),
                               GetLanguageText(kRowResetQuestion), GetLanguageText(kRowDefault),
                               GetLanguageText(kRowResetAdvice)) == 1) {
                current->ResetShownProfile();
                RefreshProfileSelect();
            }
            break;
        case kReset:
            // Discards the changes on all devices, not just the current one, and then selects the
            // current device again. Index 0 stands in when there is no registry.
            for (int i = 0; i < GetDeviceCount(); ++i) {
                if (TClassDevice* d = GetDevice(i))
                    d->DiscardChanges(false);
            }
            SelectDevice(registry_ ? registry_->CurrentDevice : 0, true);
            break;
        case kImport:
            if (current != nullptr)
                ImportProfile(current->activeProfile);
            break;
        case kExport:
            if (current != nullptr)
                ExportProfile(current->activeProfile);
            break;
        case kLightSync:
            // Asks the device again although the control is disabled for one that does not support
            // this.
            if (current != nullptr && current->SupportsLightSync())
                RunLightSyncDialog();
            break;
        default:
            break;
    }
}

namespace {

// The extension carries its own dot, so a description "Profile" with ".abc" gives "Profile
// (*.abc)".
QString ProfileFilter(TClassDevice* d) {
    return QStringLiteral("%1 (*%2)").arg(d->ProfileFileDescription(), d->ProfileFileExtension());
}

// The first device whose IsForeignProfileFile answers false ends the scan with false. Null slots
// are skipped, and with no devices the result is true.
bool AllDevicesTakeFile(const QString& file) {
    for (int i = 0; i < GetDeviceCount(); ++i) {
        TClassDevice* d = GetDevice(i);
        if (d != nullptr && !d->IsForeignProfileFile(file))
            return false;
    }
    return true;
}

}  // namespace

// Applies the settings of every device, so changes made on one before switching to another are
// included.
void TForm1::ApplyAllDevices() {
    for (int i = 0; i < GetDeviceCount(); ++i) {
        if (TClassDevice* d = GetDevice(i))
            d->ApplySettings(true);
    }
    SendTickCount(-1);
    // Writing made the shown profile the active one.
    RefreshProfileSelect();
}

void TForm1::ExportProfile(int profile) {
    TClassDevice* d = GetCurrentDevice();
    if (d == nullptr)
        return;
    // The profile's name becomes the suggested file name, with "profile" in place of an empty one.
    QString name = QString::fromUtf16(d->GetProfileName(profile, nullptr));
    if (name.isEmpty())
        name = QStringLiteral("profile");
    // A slash would be read as a folder separator: "a/b" is suggested as "a_b" and not as file b
    // in folder a.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    // The flag after the file kind is true for saving and false for opening. mid(1) drops the dot,
    // so ".abc" is passed as "abc".
    const QString file = ChooseFile(this, {FileKind::Profile, true, ProfileFilter(d), name,
                                           d->ProfileFileExtension().mid(1), QString()});
    // An empty path means that no file was chosen, and nothing is written.
    if (file.isEmpty())
        return;
    DebugLog(QStringLiteral("[Unit1] export %1 to %2").arg(profile).arg(file));
    if (AllDevicesTakeFile(file))
        d->TransferProfile(false, profile, file);
}

// Holds only the part with dialogs. The import itself is in ImportProfileFile, which returns false
// on failure and may leave the text row of the reason in importRefusalRow.
void TForm1::ImportProfile(int profile) {
    TClassDevice* d = GetCurrentDevice();
    if (d == nullptr)
        return;
    const QString file = ChooseFile(this, {FileKind::Profile, false, ProfileFilter(d), QString(),
                                           d->ProfileFileExtension().mid(1), QString()});
    if (file.isEmpty())
        return;
    // The message is for the one at the window; a script hears the refusal on the bus.
    if (!ImportProfileFile(profile, file) && d->importRefusalRow != 0)
        ShowMessageBox(QStringLiteral("skin_message_hint.ini"),
                       GetLanguageText(d->importRefusalRow), GetLanguageText(core::kRowImport),
                       QString());
}

// Opens no file dialog and no message box, so it can also be used where nobody is at the window.
// True means that the device took the file and the follow-up steps ran.
bool TForm1::ImportProfileFile(int profile, const QString& file) {
    TClassDevice* d = GetCurrentDevice();
    if (d == nullptr)
        return false;
    // Cleared first, so that a row left by an earlier import is not reported for this one.
    d->importRefusalRow = 0;
    if (!QFileInfo(file).isFile() || !AllDevicesTakeFile(file))
        return false;
    // Nothing below may run after a failed transfer, because it all works on the newly imported
    // profile.
    if (!d->TransferProfile(true, profile, file))
        return false;
    // The imported buttons' macros join the macro store under their own names.
    if (macroStore_) {
        // The number of buttons is not asked for: the loop ends at the first index for which the
        // device returns no record.
        for (int k = 0; core::MacroRecord* record = d->GetButtonRecord(k, profile); ++k) {
            // The mask ignores the top bit, so a type matches whether or not that bit is set: 0x85
            // and 0x05 both compare as 0x05.
            if ((record->assignment.type & 0x7F) == core::kAssignMacro)
                macroStore_->AdoptNamedMacro(*record);
        }
    }
    SelectProfile(-1, -1);
    // The imported file may link a program.
    UpdateProgramWatcher();
    return true;
}

void TForm1::ShowManualWindow(const std::filesystem::path& indexFile) {
    // Once loaded, the window is kept and shown again by later calls, which then do not load
    // indexFile a second time.
    if (!manualWindow_) {
        manualWindow_ = new TFormManual(this);
        if (!manualWindow_->Load(indexFile)) {
            DebugLog(QStringLiteral("[Unit1] no manual at %1")
                         .arg(QString::fromStdString(indexFile.string())));
            delete manualWindow_;
            return;
        }
    }
    // All three calls are needed for a window that is already open: show alone would leave it
    // behind others.
    manualWindow_->show();
    manualWindow_->raise();
    manualWindow_->activateWindow();
}
