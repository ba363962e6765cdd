// EditButtonAssignment as the main window carries it out: plain entries go straight
// into the button's record; a program, a text, a shortcut or a repeat is asked for in
// its dialog first.
#include <QAction>

#include "app/main_host.h"
#include "app/main_window.h"
#include "controls/button_config_menu.h"
#include "core/action_catalogue.h"
#include "core/assignment_edit.h"
#include "core/k8_profile.h"
#include "core/language_rows.h"
#include "device/device_base.h"
#include "dialogs/setting_dialog.h"
#include "macro/macro_editor.h"

namespace {

using core::kRowSecondHint;

// Reads at most kProfileTextUnits - 1 units and stops at the first zero, so a buffer with no
// terminator still gives bounded text. The buffer must not be null.
QString BufferText(const char16_t* buffer) {
    std::size_t n = 0;
    while (n + 1 < core::kProfileTextUnits && buffer[n] != 0)
        ++n;
    return QString::fromUtf16(buffer, static_cast<qsizetype>(n));
}

// The caption as the menu shows it, without the doubled "&".
QString ShownCaption(const QAction* item) {
    QString text = item->text();
    text.replace(QLatin1String("&&"), QLatin1String("&"));
    // The doubled "&" is collapsed first, so both "-&&" and "-&" arrive here as "-&" and come out
    // as a plain "-".
    if (text == QLatin1String("-&"))
        text = QStringLiteral("-");
    return text;
}

}  // namespace

// Returns false when nothing was taken over: no menu item or entry, no record where one is needed,
// or a dialog that ended with anything but 1. The entry's kind, looked up by the item's name,
// decides which dialog runs, if any.
bool TForm1::EditButtonAssignment(QAction* picked, int button,
                                  const core::ButtonAssignment* entry) {
    const core::ButtonMenuItem* item = ButtonMenuItemOf(picked);
    if (item == nullptr || entry == nullptr)
        return false;
    TClassDevice* device = GetCurrentDevice();
    // Stays null without a device or with a negative button. The text and plain branches then
    // refuse, while the setup branch still runs its dialog.
    core::MacroRecord* record =
        device != nullptr && button >= 0 ? device->GetButtonRecord(button, -1) : nullptr;
    const core::AssignmentEditKind kind = core::AssignmentEditKindFor(item->name);
    switch (kind.dialog) {
        case core::AssignmentDialog::kText: {
            uint8_t key = 0;
            char16_t* buffer = nullptr;
            // Mode 0 edits the launch path, any other mode the text to send. The same buffer and
            // key go on to StoreTextEntry once the dialog is accepted.
            if (device != nullptr && button >= 0)
                buffer = kind.mode == 0 ? device->GetLaunchPath(button, &key, -1)
                                        : device->GetSendText(button, &key, -1);
            if (record == nullptr || buffer == nullptr || formEdit_ == nullptr)
                return false;
            const int result = formEdit_->ExecuteText(
                QLatin1String(kind.skinFile), nullptr, BufferText(buffer), ShownCaption(picked),
                GetLanguageText(kind.promptRow), GetLanguageText(kRowSecondHint));
            if (result != 1)
                return false;
            return core::StoreTextEntry(*record, buffer, core::kProfileTextUnits,
                                        formEdit_->TntEditExeName->text().toStdU16String(), *entry,
                                        key);
        }
        case core::AssignmentDialog::kSetup: {
            if (formSetup_ == nullptr)
                return false;
            // The dialog works on a local copy, so cancelling leaves the button's record as it
            // was; the copy replaces the whole record only after a result of 1.
            core::MacroRecord buffer = core::SetupExchangeBuffer(record, kind.mode, *entry);
            formSetup_->SetMacroStore(macroStore_.get());
            if (formSetup_->Execute(QLatin1String(kind.skinFile), kind.mode, buffer) != 1)
                return false;
            if (record != nullptr)
                *record = buffer;
            return true;
        }
        case core::AssignmentDialog::kNone:
            break;
    }
    if (record == nullptr)
        return false;
    // Only the assignment member is replaced; the record's other members keep their values.
    record->assignment = *entry;
    return true;
}

void TForm1::CreateButtonConfigMenu() {
    TntPopupMenuButtonConfig = BuildButtonConfigMenu(this);
    SetButtonConfigMenu(TntPopupMenuButtonConfig);
    // The current device is looked up each time the answers are asked for, so a device change
    // needs no new registration. Without a device the answers keep their defaults.
    SetDeviceMenuAnswers([] {
        core::DeviceMenuAnswers answers;
        if (TClassDevice* d = GetCurrentDevice()) {
            answers.mouse = d->HasMouseFunctions();
            answers.dpi = d->HasDpiFunctions();
            answers.reportRate = d->HasReportRateFunctions();
            answers.shift = d->HasShiftFunction();
        }
        return answers;
    });
    // The callback holds this window's pointer and must not be called after the window is gone.
    SetButtonAssignmentEditor(
        [this](QAction* picked, int button, const core::ButtonAssignment* entry) {
            return EditButtonAssignment(picked, button, entry);
        });
}
