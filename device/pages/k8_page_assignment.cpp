// The assignment page: the function shown on each of the eight buttons, the compound-key
// switch, and the rule that some other button always keeps "Left Click".
#include <QMenu>
#include <QVariant>
#include <memory>
#include <string_view>

#include "controls/button_config_menu.h"
#include "controls/host_controls.h"
#include "core/action_catalogue.h"
#include "core/assignment_caption.h"
#include "core/k8_profile.h"
#include "core/language_rows.h"
#include "device/device_k8.h"
#include "device/pages/k8_page_style.h"
#include "device/pages/k8_pages.h"
#include "host/host_services.h"
#include "platform/system/xkb_key_names.h"

using namespace k8_style;

namespace {
// Shows what each button does and lets the user change it. Captions are built from the button's
// record, launch path and text to send in the shown profile; the last two come as buffers, which
// are cut at the first zero or one unit before their end, with no copy made. A click finds its
// button by control name, is let through only if another button holds the left click, and opens
// the menu; the picked entry is edited and that one caption is redrawn.
std::u16string_view BufferText(const char16_t* buffer, std::size_t capacity) {
    if (buffer == nullptr)
        return {};
    std::size_t n = 0;
    while (n + 1 < capacity && buffer[n] != 0)
        ++n;
    return std::u16string_view(buffer, n);
}

// Compares the whole name, so Btn3 gives 2 while Btn3-Num, the number caption beside it, gives -1.
int ButtonIndexOf(const QString& name) {
    for (int n = 0; n < kK8ButtonCount; ++n) {
        if (name == Name("Btn%1", n + 1))
            return n;
    }
    return -1;
}
}  // namespace

void K8Pages::SetupAssignment(TSkin* page) {
    if (page == nullptr)
        return;
    const QString fn = QStringLiteral("Key FN PageSel");
    FourColors(page, fn, kLeft, 12, kWhite, kWhite, kRed, kDark);
    MakeCheckBox(page, fn, -1, false);
    SetControlVisible(page, fn, false);
    const QString combo = QStringLiteral("Device ComboKey Caption");
    FourColors(page, combo, kLeft, 12, kSilver, kWhite, kWhite, kDark);
    MakeCheckBox(page, combo, -1, false);
    // The number shown is ButtonOrderNumber's, not n + 1; the control names do count from 1.
    for (int n = 0; n < kK8ButtonCount; ++n) {
        const QString number = QString::number(ButtonOrderNumber(n));
        for (const char* pattern : {"Btn%1-Num", "ExtBtn%1"}) {
            SetCaptionUniform(page, Name(pattern, n + 1), number, kCentre, 10, kWhite, fsBold, true,
                              false, false, SkinRect{});
        }
        const QString button = Name("Btn%1", n + 1);
        FourColors(page, button, kCentre, 11, kWhite, kWhite, kWhite, kRed, false);
        LinkControls(page, button, Name("ExtBtn%1", n + 1), false, false, false);
    }
}

// A negative key redraws every button, 0 to 7 just that one. A single redraw reuses the key names
// of the last full one.
void K8Pages::RefreshButtonCaptions(int key) {
    TSkin* page = Page(kK8PageAssignment);
    // Key names follow the session's keyboard layout. Qt passes on no layout switch on
    // X11, so the layout is read again for every refresh of all buttons (a profile shown,
    // the language changed): a switch shows there.
    if (key < 0 || !keyNames_)
        keyNames_ = plat::MakeSessionKeyNames();
    const int first = key < 0 ? 0 : key;
    const int last = key < 0 ? core::kK8KeyCount - 1 : key;
    for (int k = first; k <= last && k < core::kK8KeyCount; ++k) {
        // The second layer (keys 8..15) is carried but not shown on the page.
        if (k >= kK8ButtonCount)
            continue;
        uint8_t unused = 0;
        const int profile = dev_.shownProfile;
        const std::u16string caption = core::GetAssignmentCaption(
            dev_.GetButtonRecord(k, profile),
            BufferText(dev_.GetLaunchPath(k, &unused, profile), core::kProfileTextUnits),
            BufferText(dev_.GetSendText(k, &unused, profile), core::kProfileTextUnits), *keyNames_,
            CurrentLanguage());
        SetCaption(page, Name("Btn%1", k + 1), QString::fromStdU16String(caption));
    }
    SetCaption(page, QStringLiteral("Key FN PageSel"), GetLanguageText(core::kRowKeySetting));
}

// True if a button other than this one, with a control on the page, holds the left click. If
// button 0 alone has it, button 0 is refused and button 1 is allowed, since 0 keeps its click
// whatever 1 becomes.
bool K8Pages::ButtonMenuAllowed(TSkin* page, int button) {
    for (int j = 0; j < kK8ButtonCount; ++j) {
        if (j == button || FindControl(page, Name("Btn%1", j + 1)) == nullptr)
            continue;
        const core::MacroRecord* r = dev_.GetButtonRecord(j, dev_.shownProfile);
        if (r != nullptr && r->assignment.actionId == kLeftClickActionId)
            return true;
    }
    return false;
}

void K8Pages::AssignmentClick(TSkin* page, TSkinButton* control) {
    if (control == nullptr)
        return;
    if (const int n = ButtonIndexOf(control->Name); n >= 0) {
        if (!ButtonMenuAllowed(page, n)) {
            ShowMessageBox(QStringLiteral("skin_message_hint.ini"),
                           GetLanguageText(core::kRowAtLeastOneClick), QString(), QString());
            return;
        }
        OpenButtonMenu(page, control, n);
    } else if (control->Name == QLatin1String("Device ComboKey Caption")) {
        Settings().comboKey = control->Checked ? 1 : 0;
    }
}

void K8Pages::OpenButtonMenu(TSkin* page, TSkinButton* control, int button) {
    buttonMenuTag_ = button;
    QMenu* menu = GetButtonConfigMenu();
    if (menu == nullptr)
        return;
    // The callback reads the button number back from this property when an entry is picked, so it
    // has to be set before the menu opens.
    menu->setProperty("Tag", button);
    PopupMenuWithCallback(
        menu, page, control,
        [this, menu](QAction* item, int tag) {
            const int n = menu->property("Tag").toInt();
            // The tag is used as an index into the action table, so one outside it, negative
            // included, is dropped here first.
            if (tag < 0 || tag >= static_cast<int>(core::kActionCount))
                return;
            // A false result leaves the caption as it is.
            if (EditButtonAssignment(item, n, &core::ActionEntry(tag)))
                RefreshButtonCaptions(n);
        },
        false);
}
