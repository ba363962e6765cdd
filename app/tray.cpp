// The tray icon with its menu, the light-sync data kept for the devices and the periodic
// tick count.
#include <QMenu>
#include <QTimer>

#include "app/main_host.h"
#include "app/main_window.h"
#include "app/tray_state.h"
#include "controls/list_scroll_bars.h"
#include "controls/menu_skin.h"
#include "core/language_tables.h"
#include "device/device_base.h"
#include "device/device_registry.h"
#include "dialogs/setting_dialog.h"
#include "host/shell_hook.h"
#include "platform/system/autostart.h"
#include "platform/system/file_io_adapter.h"
#include "platform/system/paths.h"
#include "platform/ui/event_pump.h"
#include "update/update_window.h"

// Services the caller passed in are kept and only the empty ones are filled with the desktop's
// own, so a replacement must be in place before the constructor runs.
void TForm1::CreateSessionServices() {
    if (!services_.trayIcon)
        services_.trayIcon = plat::MakeSystemTrayIcon();
    if (!services_.textTyper)
        services_.textTyper =
            plat::MakeSessionTextTyper([](const QString& line) { DebugLog(line); });
    if (!services_.shellOpener)
        services_.shellOpener =
            plat::MakeDesktopShellOpener([](const QString& line) { DebugLog(line); });
    profileManagerHost_ = MakeMainProfileManagerHost(this);
    // The registration is a bare pointer to an object this window owns; the destructor clears it,
    // and the hook sink below, before the members go.
    SetProfileManagerHost(profileManagerHost_.get());
    SetShellHookSink([this](bool) { UpdateProgramWatcher(); });
}

void TForm1::CreateTray() {
    TntPopupMenuTrayIcon = new QMenu(this);
    Config = TntPopupMenuTrayIcon->addAction(QString());
    N2 = TntPopupMenuTrayIcon->addSeparator();
    CheckUpdate = TntPopupMenuTrayIcon->addAction(QString());
    N1 = TntPopupMenuTrayIcon->addSeparator();
    Exit = TntPopupMenuTrayIcon->addAction(QString());
    // Must keep the order of kTrayMenuItems, because name and visibility are read by position:
    // index 1 is N2 and index 2 CheckUpdate, both hidden at first. A new table entry needs its
    // action at the same place here.
    QAction* items[] = {Config, N2, CheckUpdate, N1, Exit};
    for (std::size_t i = 0; i < std::size(items); ++i) {
        items[i]->setObjectName(QLatin1String(kTrayMenuItems[i].name));
        items[i]->setVisible(kTrayMenuItems[i].visible);
    }
    TntPopupMenuTrayIcon->setDefaultAction(Config);
    TntPopupMenuTrayIcon->setFont(font());
    SkinMenu(TntPopupMenuTrayIcon);
    // The tray shows this menu itself; it counts as a tracked menu all the same.
    connect(TntPopupMenuTrayIcon, &QMenu::aboutToShow, this, [] { SetPopupMenuActive(1); });
    connect(TntPopupMenuTrayIcon, &QMenu::aboutToHide, this, [] { SetPopupMenuActive(0); });
    StartWithDesktop =
        new QAction(GetLanguageText(core::kRowStartWithDesktop), TntPopupMenuTrayIcon);
    StartWithDesktop->setObjectName(QStringLiteral("StartWithDesktop"));
    StartWithDesktop->setCheckable(true);
    // Not part of the table, so it is put in by hand. The menu then reads Config, N2, CheckUpdate,
    // StartWithDesktop, N1, Exit.
    TntPopupMenuTrayIcon->insertAction(N1, StartWithDesktop);
    // Uses triggered and not toggled: setChecked() emits only the latter, so refreshing the tick
    // when the menu opens does not write the autostart entry again.
    connect(StartWithDesktop, &QAction::triggered, this,
            [this](bool checked) { StartWithDesktopClick(checked); });
    // The desktop's own settings may switch the entry off while we run.
    connect(TntPopupMenuTrayIcon, &QMenu::aboutToShow, this, [this] {
        StartWithDesktop->setChecked(plat::AutostartEnabled(plat::AutostartEntryPath()));
    });
    StartWithDesktop->setChecked(plat::AutostartEnabled(plat::AutostartEntryPath()));
    // Stays disabled until StartRunning(), when the update window has been handed over.
    CheckUpdate->setEnabled(false);
    connect(Config, &QAction::triggered, this, [this] { ConfigClick(); });
    connect(CheckUpdate, &QAction::triggered, this, [this] { CheckUpdateClick(); });
    connect(Exit, &QAction::triggered, this, [this] { ExitClick(); });

    connect(TimerLightSyncSetTickCount, &QTimer::timeout, this,
            [this] { TimerLightSyncSetTickCountTimer(); });

    // The icon is prepared but neither visible nor enabled: ShowTrayAtStart() shows it once the
    // instance lock is held, and StartRunning() enables it.
    if (plat::TrayIcon* tray = CoolTrayIcon1()) {
        tray->SetEnabled(false);
        tray->SetVisible(false);
        tray->OnDoubleClick = [this] { CoolTrayIcon1DblClick(); };
    }
}

void TForm1::ShowTrayAtStart() {
    plat::TrayIcon* tray = CoolTrayIcon1();
    if (tray == nullptr)
        return;
    SetTrayIcon(false);
    tray->SetHint(QString::fromLatin1(kApplicationTitle));
    // No menu yet, since its actions lead to windows that do not exist at this point;
    // StartRunning() sets it.
    tray->SetMenu(nullptr);
    tray->SetVisible(true);
    if (!tray->TrayAvailable())
        DebugLog(QStringLiteral(
            "[Unit1] the desktop shows no tray icons; a second start of the program shows the "
            "main window"));
    // State 0 means no device: it disables Config and hides the window, but leaves the tray
    // visible, since it never hides the icon.
    UpdateTrayState(0);
}

void TForm1::UpdateTrayState(int state) {
    const TrayState s = ::UpdateTrayState(state, AnyDeviceAvailable(true));
    // A false makeTrayVisible means leave the icon as it is, not hide it.
    if (s.makeTrayVisible && CoolTrayIcon1())
        CoolTrayIcon1()->SetVisible(true);
    SetTrayIcon(s.pluggedIcon);
    if (Config != nullptr)
        Config->setEnabled(s.configEnabled);
    if (s.hideMainWindow)
        hide();
}

void TForm1::SetTrayIcon(bool plugged) {
    plat::TrayIcon* tray = CoolTrayIcon1();
    if (tray == nullptr)
        return;
    // Keep happens without a normal icon, even if an unplugged one was loaded.
    switch (ChooseTrayIcon(plugged, !iconPlugged_.isNull(), !iconUnplugged_.isNull())) {
        case TrayIconChoice::Keep:
            break;
        case TrayIconChoice::Normal:
            tray->SetIcon(iconPlugged_);
            break;
        case TrayIconChoice::Unplugged:
            tray->SetIcon(iconUnplugged_);
            break;
    }
}

void TForm1::ConfigClick() {
    ShowMainWindow(true, false);
}

void TForm1::StartWithDesktopClick(bool checked) {
    const auto entry = plat::AutostartEntryPath();
    // The start at login finds the settings where this run keeps them.
    std::vector<std::string> arguments;
    // The path is made absolute because the start at login may have another working directory,
    // where a relative one would lead elsewhere.
    if (commandLine_.configDir)
        arguments = {"--config-dir", std::filesystem::absolute(*commandLine_.configDir).string()};
    if (!plat::SetAutostart(entry, checked, plat::ExecutablePath(), arguments))
        DebugLog(QStringLiteral("[Unit1] cannot %1 %2")
                     .arg(checked ? QStringLiteral("write") : QStringLiteral("remove"),
                          QString::fromStdString(entry.string())));
    // The click has already flipped the tick, so it is set from the entry itself; when writing or
    // removing failed, it goes back to the real state.
    StartWithDesktop->setChecked(plat::AutostartEnabled(entry));
}

void TForm1::CheckUpdateClick() {
    // Nothing is refreshed while the update window is already showing.
    if (formUpdate_ && !formUpdate_->IsUpdateWindowVisible())
        formUpdate_->RefreshPendingUpdates();
}

void TForm1::CoolTrayIcon1DblClick() {
    // Config's enabled state stands for an available device here, so a double click opens the
    // window only when the menu entry would.
    if (Config != nullptr && Config->isEnabled())
        ShowMainWindow(true, false);
}

void TForm1::LoadLightSyncData() {
    plat::FileIoAdapter io;
    LightSync.Load(io, paths_.configDir);
}

void TForm1::SaveLightSyncData() {
    plat::FileIoAdapter io;
    LightSync.Save(io, paths_.configDir);
}

// Sends to the available devices that support light sync: a negative deviceBit addresses each one
// with a non-zero mask, otherwise only those whose mask has that bit. Null settings pass null data
// along with the given mode. The result is the registry's device count, not the number of devices
// reached.
int TForm1::SendLightSync(const core::LightSyncSettings* settings, int mode, int arg,
                          int deviceBit) {
    std::array<uint8_t, core::LightSyncSettings::kSize> bytes{};
    if (settings != nullptr)
        bytes = settings->Encode();
    for (int i = 0; i < GetDeviceCount(); ++i) {
        TClassDevice* d = GetDevice(i);
        if (d == nullptr || !IsDeviceAvailable(i, false) || !d->SupportsLightSync())
            continue;
        const int mask = d->LightSyncMask();
        // With mask 0x04, deviceBit 2 gives 1 << 2 = 0x04 and matches, while deviceBit 1 gives
        // 0x02 and does not. The test against 32 comes before the shift, which would be undefined
        // from there on.
        const bool addressed =
            deviceBit < 0 ? mask != 0 : deviceBit < 32 && (mask & (1 << deviceBit)) != 0;
        if (!addressed)
            continue;
        // A device that is addressed but left out of the settings is not skipped: it gets null
        // data with mode and argument 0. For example, mask 0x02 against deviceMask 0x05 has no
        // common bit.
        if (settings == nullptr || (static_cast<uint32_t>(mask) & settings->deviceMask) != 0)
            d->SendLightSyncData(settings ? bytes.data() : nullptr, mode,
                                 static_cast<uint8_t>(arg));
        else
            d->SendLightSyncData(nullptr, 0, 0);
    }
    return GetDeviceCount();
}

void TForm1::RunLightSyncDialog() {
    if (formEdit_ == nullptr)
        return;
    // The dialog edits a record of the working copy, and saved changes only when the result is 1,
    // so any other result leaves the stored settings untouched.
    LightSync.working = LightSync.saved;
    auto record = LightSync.WorkingRecord();
    // No automatic profile switch while the dialog is open.
    SetShellHook(false, false);
    const int result = formEdit_->ExecuteLightSync(QStringLiteral("skin_synchronize.ini"), record);
    // Must follow the dialog whatever its result, or automatic profile switching would stay off.
    SetShellHook(true, false);
    if (result == 1) {
        LightSync.SetWorkingRecord(record);
        LightSync.saved = LightSync.working;
        SaveLightSyncData();
        // Sent from saved after it has been updated, to every device with a non-zero mask.
        SendLightSync(&LightSync.saved, 1, 0, -1);
    }
    SendTickCount(-1);
}

// Joins the masks of the same devices that SendLightSync() can reach: masks 0x01 and 0x04 give
// 0x05, and 0 means there is none.
int TForm1::GetLightSyncDeviceMask() const {
    int mask = 0;
    for (int i = 0; i < GetDeviceCount(); ++i) {
        TClassDevice* d = GetDevice(i);
        if (d != nullptr && IsDeviceAvailable(i, false) && d->SupportsLightSync())
            mask |= d->LightSyncMask();
    }
    return mask;
}

// Reports to one device, or to all of them when GetDevice() has none for the index, which is what
// callers passing -1 rely on.
void TForm1::SendTickCount(int deviceIndex) {
    if (TClassDevice* d = GetDevice(deviceIndex)) {
        d->SendTickReport();
    } else {
        for (int i = 0; i < GetDeviceCount(); ++i) {
            if (TClassDevice* each = GetDevice(i))
                each->SendTickReport();
        }
    }
    // Also ends a retry interval set by the timer's handler. A running timer starts its period
    // afresh from this report; a stopped one only takes the interval and stays stopped.
    TimerLightSyncSetTickCount->setInterval(core::kTickCountIntervalMs);
    if (TimerLightSyncSetTickCount->isActive())
        TimerLightSyncSetTickCount->start();
}

// Collects the present state and lets the core rule decide. A retry shortens nothing for good: its
// interval lasts until the next SendTickCount() sets the regular one again.
void TForm1::TimerLightSyncSetTickCountTimer() {
    core::TickTimerState state;
    state.terminating = plat::IsTerminating();
    state.timerEnabled = TimerLightSyncSetTickCount->isActive();
    state.firmwareUpdating = IsFirmwareUpdating();
    state.mainWindowLocked = !IsMainFormEnabled();
    state.skinEventActive = IsSkinEventActive();
    switch (core::DecideTickTimerStep(state)) {
        case core::TickTimerStep::Nothing:
            break;
        case core::TickTimerStep::RetryLater:
            TimerLightSyncSetTickCount->setInterval(core::kTickCountRetryMs);
            TimerLightSyncSetTickCount->start();
            break;
        case core::TickTimerStep::Send:
            SendTickCount(-1);
            break;
    }
}

void TForm1::InstallMenuAndScrollBarSkins() {
    SetScrollBarBitmap(plat::JoinRelative(GetSkinPath(), "ScrollBar.bmp"));
    SetMenuTrackingCallback([](int active) { SetPopupMenuActive(active); });
    // The style table of the skin: frame and separators grey, dark background, silver
    // text, bold white default item, red text on a grey bar for the highlight.
    MenuSkinStyle style;
    style.FrameColor = 0x808080;
    style.BackColor = 0x323232;
    style.ItemTextColor = 0xC0C0C0;
    style.BackOpacity = 100;
    style.HighlightOpacity = 100;
    style.DisabledTextColor = 0x808080;
    style.DefaultTextColor = 0xFFFFFF;
    // The colours are written as 0xBBGGRR, with red in the lowest byte: 0x0000FF is the red text
    // named above, not blue. The greys read the same either way.
    style.HighlightTextColor = 0x0000FF;
    style.HighlightBorderColor = 0x808080;
    style.HighlightFillColor = 0x646464;
    if (!InstallMenuSkin(style))
        DebugLog(QStringLiteral("[Unit1] menus keep the system look"));
}
