// The main window's captions that follow the current device: names, versions, the
// device selector, the update buttons and the profile selector.
#include <QMenu>

#include "app/main_window.h"
#include "core/language_rows.h"
#include "core/ui_text.h"
#include "device/device_base.h"
#include "device/device_registry.h"
#include "harrow_version.h"
#include "skin/skin.h"
#include "skin/skin_caption.h"
#include "update/update_window.h"

namespace {

// Colour values keep red in the lowest byte, so 0x0000FF is red and not blue. A new colour written
// in RGB order would come out with red and blue swapped.
constexpr TColorRef kGrey = 0x808080;
constexpr TColorRef kSilver = 0xC0C0C0;
constexpr TColorRef kWhite = 0xFFFFFF;
constexpr TColorRef kRed = 0x0000FF;
using core::kRowFirmwareUnsupported;
using core::kRowUpdate;
using core::kRowVersionUpdate;

// Bridges the core functions, which return std::u16string, to the QString that the skin and menu
// calls take.
QString Text(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

// The program's own version, set by the build.
QString ProgramVersion() {
    return QStringLiteral(HARROW_VERSION);
}

// A white left-aligned label in its look's size (10, bold), or in the largest smaller
// one that shows the whole text: the demo's version line with "(Virtual Device)" is long.
void FitLabel(TSkin* skin, const QString& name, const QString& text) {
    // A skin that has no control of this name simply gets no label.
    const TSkinButton* c = FindControl(skin, name);
    if (c == nullptr)
        return;
    // The text has to fit the control's text width less 4, so a width of 200 leaves 196 for it.
    constexpr int kInset = 4;
    const int width = c->TextRect.Width() - kInset;
    // Ordered from the most to the least wanted look, because the loop below takes the first one
    // that fits. Size 7 appears twice: losing the bold is tried before going down to 6.
    const TSkinFont looks[] = {{10, fsBold, kWhite}, {9, fsBold, kWhite}, {8, fsBold, kWhite},
                               {7, fsBold, kWhite},  {7, 0, kWhite},      {6, 0, kWhite}};
    // The smallest look is the fallback, so the label is still set when the text is too wide for
    // all six.
    TSkinFont chosen = looks[std::size(looks) - 1];
    for (const TSkinFont& look : looks) {
        const QFont font = skin_detail::MakeFont(skin, look);
        if (skin_detail::MeasureText(font, text, width, false, false).width() <= width) {
            chosen = look;
            break;
        }
    }
    // The four colours are the normal, over, down and disabled states. All are white, so the label
    // looks the same in each of them.
    SetCaptionFourColors(skin, name, text, -1, chosen.Size, kWhite, kWhite, kWhite, kWhite,
                         chosen.Style, true, false, false, SkinRect{});
}

}  // namespace

// Rewrites the captions, colours and enabled states that depend on the current device, and flushes
// the skin once at the end. It also works without a device: names become empty, the firmware shows
// as "---" and the device-bound controls are switched off.
void TForm1::RefreshMainCaptions() {
    if (MainSkin == nullptr)
        return;
    // Counts the devices that are available and ready. The result decides further down whether
    // switching devices is offered.
    int available = 0;
    for (int i = 0; i < GetDeviceCount(); ++i) {
        if (IsDeviceAvailable(i, true))
            ++available;
    }
    TClassDevice* device = GetCurrentDevice();
    const bool currentAvailable = device != nullptr && IsDeviceAvailable(-1, true);

    // Later steps override earlier ones: "---" stays when the device is not available or its
    // version is negative, then comes the formatted version, then "(Virtual Device)" for a device
    // that is not connected. The last step is skipped during a firmware update, so a connection
    // lost in the middle of one does not relabel the device.
    QString fw = QStringLiteral("---");
    if (currentAvailable) {
        if (device->firmwareVersion >= 0)
            fw = Text(core::FormatVersion(static_cast<uint16_t>(device->firmwareVersion)));
        if (!device->IsConnected() && !IsFirmwareUpdating())
            fw = QStringLiteral("(Virtual Device)");
    }
    if (device != nullptr) {
        // A requested page wins over the current one: requestedPage 2 with currentPage 0 gives the
        // caption of page 2, while -1 gives that of page 0. ShowPage resolves page -1 by the same
        // rule.
        const int page = device->requestedPage >= 0 ? device->requestedPage : device->currentPage;
        SetCaption(MainSkin, QStringLiteral("Page Caption"),
                   GetLanguageText(device->GetPageCaptionRow(page)));
    }

    const QString name = device != nullptr ? DeviceCaptionName(device) : QString();
    SetCaption(MainSkin, QStringLiteral("Device Caption1"), name);
    SetCaption(MainSkin, QStringLiteral("Device Caption"), name);
    const QString model = device != nullptr ? DeviceSelectorName(device) : QString();
    const QString selector = QStringLiteral("Device Select Popup");
    // Having no device leads to the red branch as well, there with an empty name.
    if (device != nullptr && device->firmwareAccepted != 0) {
        SetCaptionFourColors(MainSkin, selector, model, 0, 14, kGrey, kSilver, kWhite, kGrey,
                             fsBold, !IsControlEnabled(MainSkin, selector), false, false,
                             SkinRect{});
    } else {
        SetCaption(MainSkin, selector, model);
        SetCaptionColor(MainSkin, selector, kRed, true);
    }

    // The three texts go into a single arg call, so a percent sign inside one of them is not taken
    // for a placeholder by the next.
    FitLabel(MainSkin, QStringLiteral("SW/FW Version"),
             QStringLiteral("%1: %2, FW: %3")
                 .arg(DemoMode ? QStringLiteral("DEMO-SW") : QStringLiteral("SW"), ProgramVersion(),
                      fw));
    // Unlike the selector's red, this needs a device: with none, the version stays white and no
    // notice appears.
    const bool unsupported = device != nullptr && device->firmwareAccepted == 0;
    SetCaption(MainSkin, QStringLiteral("HW Version"), QStringLiteral("FW: %1").arg(fw));
    SetCaptionColor(MainSkin, QStringLiteral("HW Version"), unsupported ? kRed : kWhite, true);

    // With one available device there is nothing to switch to, so both arrows and the selector are
    // disabled.
    const bool several = available > 1;
    SetControlEnabled(MainSkin, QStringLiteral("Next Device Page"), several);
    SetControlEnabled(MainSkin, QStringLiteral("Prev Device Page"), several);
    SetControlEnabled(MainSkin, selector, several);
    SetControlEnabled(MainSkin, QStringLiteral("Light Sync"),
                      device != nullptr && device->SupportsLightSync());
    RefreshUpdateControls();

    // Without a device the picture set last stays in place.
    if (device != nullptr) {
        LoadPicture(MainSkin, QStringLiteral("Device Image"), paths_.skinDir,
                    device->DeviceImageFile());
    }
    // The device class keeps no hardware-fault flag from its status report, so row 284
    // ("There are some errors in the device hardware...") has no source yet.
    const QString notice = unsupported ? GetLanguageText(kRowFirmwareUnsupported) : QString();
    // An empty notice both clears the old text and hides the control.
    SetCaption(MainSkin, QStringLiteral("Not Support Caption"), notice);
    SetControlVisible(MainSkin, QStringLiteral("Not Support Caption"), !notice.isEmpty());
    Flush(MainSkin, false);
}

// Sets the hint, the caption and the enabled states of the two update controls from UpdateCount
// and the current device. It runs after a change of either: from RefreshMainCaptions for the
// device and from SetUpdateAvailable for the count.
void TForm1::RefreshUpdateControls() {
    if (MainSkin == nullptr)
        return;
    TClassDevice* device = GetCurrentDevice();
    const bool connected = device != nullptr && device->IsConnected();
    QString hint = GetLanguageText(kRowVersionUpdate);
    // The update window is handed over after the main window is built, so it can still be null
    // here. The hint then keeps its first line only.
    const QString pending = formUpdate_ ? formUpdate_->GetPendingUpdateText() : QString();
    if (UpdateCount > 0 && !pending.isEmpty())
        hint += QLatin1Char('\n') + pending;
    SetHint(MainSkin, QStringLiteral("Update Tool"), hint, true, false);
    SetCaption(MainSkin, QStringLiteral("Update Button"), GetLanguageText(kRowUpdate));
    // Either condition is enough: count 0 with a connected device leaves the tool enabled, count 0
    // without a connection disables it.
    SetControlEnabled(MainSkin, QStringLiteral("Update Tool"), UpdateCount > 0 || connected);
    SetControlEnabled(MainSkin, QStringLiteral("Update Button"),
                      device != nullptr && device->updateAvailable != 0 && connected);
}

// Stores the number of pending updates and switches the tool button between its plain and its
// numbered look. The count is stored even when there is no skin yet, so a later refresh can use
// it.
void TForm1::SetUpdateAvailable(int count) {
    UpdateCount = count;
    if (MainSkin != nullptr) {
        const QString tool = QStringLiteral("Update Tool");
        // A negative count is treated like zero: plain pictures and no number.
        if (count <= 0) {
            SetControlImages(MainSkin, tool, paths_.skinDir,
                             QStringLiteral("Main_UpdateToolButton_normal.bmp"),
                             QStringLiteral("Main_UpdateToolButton_over.bmp"),
                             QStringLiteral("Main_UpdateToolButton_down.bmp"), QString(), false);
            SetCaption(MainSkin, tool, QString());
        } else {
            SetControlImages(MainSkin, tool, paths_.skinDir,
                             QStringLiteral("Main_UpdateToolButton-1_normal.bmp"),
                             QStringLiteral("Main_UpdateToolButton-1_over.bmp"),
                             QStringLiteral("Main_UpdateToolButton-1_down.bmp"), QString(), false);
            SetCaption(MainSkin, tool, QString::number(count));
            SetControlEnabled(MainSkin, tool, true);
        }
    }
    // Runs last because it reads the new UpdateCount and has the final word on the enabled state.
    // After the count drops to 0 the tool stays enabled only while the device is connected.
    RefreshUpdateControls();
}

// Updates two views that may each be missing: the popup menu follows the active profile, the
// selector caption follows the shown one. The two can differ, for example with profile 1 active
// while the pages show profile 3.
void TForm1::RefreshProfileSelect() {
    TClassDevice* device = GetCurrentDevice();
    // Without a device the value is -1, which equals no menu position, so no item turns bold.
    const int active = device != nullptr ? device->activeProfile : -1;
    if (TntPopupMenuProfileSelect != nullptr) {
        const QList<QAction*> items = TntPopupMenuProfileSelect->actions();
        // The position in the menu serves as the profile number. This relies on BuildMainWindow
        // adding the items in profile order.
        for (int j = 0; j < items.size(); ++j) {
            // The text is set again each time because the caption depends on the language. It is
            // escaped here for the menu, while the selector below takes the plain caption.
            items[j]->setText(
                Text(core::EscapeMenuCaption(core::ProfileCaption(j, CurrentLanguage()))));
            QFont f = items[j]->font();
            f.setBold(j == active);
            items[j]->setFont(f);
        }
        // The range check covers both -1 and a profile beyond the menu's end. A null action
        // removes the previous default mark.
        TntPopupMenuProfileSelect->setDefaultAction(
            active >= 0 && active < items.size() ? items[active] : nullptr);
    }
    if (MainSkin != nullptr) {
        // The selector names the profile the pages show and edit; the menu's default item
        // marks the one the mouse runs.
        const QString caption = Text(
            core::ProfileCaption(device != nullptr ? device->shownProfile : -1, CurrentLanguage()));
        SetCaption(MainSkin, QStringLiteral("Profile Select"), caption);
        Flush(MainSkin, false);
        DebugLog(QStringLiteral("[Unit1] profile selector: %1").arg(caption));
    }
}
