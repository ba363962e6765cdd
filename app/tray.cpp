// The tray icon with its menu, the light-sync data kept for the devices and the periodic
// tick count.
#include <QMenu>
#include <QTimer>

#include "app/main_window.h"
#include "app/tray_state.h"
#include "device/device_base.h"
#include "device/device_registry.h"
#include "platform/system/file_io_adapter.h"
#include "platform/ui/event_pump.h"
#include "update/update_window.h"

void TForm1::CreateSessionServices() {
    if (!services_.trayIcon)
        services_.trayIcon = plat::MakeSystemTrayIcon();
    if (!services_.textTyper)
        services_.textTyper =
            plat::MakeSessionTextTyper([](const QString& line) { DebugLog(line); });
    if (!services_.shellOpener)
        services_.shellOpener =
            plat::MakeDesktopShellOpener([](const QString& line) { DebugLog(line); });
}

void TForm1::CreateTray() {
    TntPopupMenuTrayIcon = new QMenu(this);
    Config = TntPopupMenuTrayIcon->addAction(QString());
    N2 = TntPopupMenuTrayIcon->addSeparator();
    CheckUpdate = TntPopupMenuTrayIcon->addAction(QString());
    N1 = TntPopupMenuTrayIcon->addSeparator();
    Exit = TntPopupMenuTrayIcon->addAction(QString());
    QAction* items[] = {Config, N2, CheckUpdate, N1, Exit};
    for (std::size_t i = 0; i < std::size(items); ++i) {
        items[i]->setObjectName(QLatin1String(kTrayMenuItems[i].name));
        items[i]->setVisible(kTrayMenuItems[i].visible);
    }
    TntPopupMenuTrayIcon->setDefaultAction(Config);
    CheckUpdate->setEnabled(false);
    connect(Config, &QAction::triggered, this, [this] { ConfigClick(); });
    connect(CheckUpdate, &QAction::triggered, this, [this] { CheckUpdateClick(); });
    connect(Exit, &QAction::triggered, this, [this] { ExitClick(); });

    connect(TimerLightSyncSetTickCount, &QTimer::timeout, this,
            [this] { TimerLightSyncSetTickCountTimer(); });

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
    tray->SetMenu(nullptr);
    tray->SetVisible(true);
    if (!tray->TrayAvailable())
        DebugLog(QStringLiteral(
            "[Unit1] the desktop shows no tray icons; a second start of the program shows the "
            "main window"));
    UpdateTrayState(0);
}

void TForm1::UpdateTrayState(int state) {
    const TrayState s = ::UpdateTrayState(state, AnyDeviceAvailable(true));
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

void TForm1::CheckUpdateClick() {
    if (formUpdate_ && !formUpdate_->IsUpdateWindowVisible())
        formUpdate_->RefreshPendingUpdates();
}

void TForm1::CoolTrayIcon1DblClick() {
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
        const bool addressed =
            deviceBit < 0 ? mask != 0 : deviceBit < 32 && (mask & (1 << deviceBit)) != 0;
        if (!addressed)
            continue;
        if (settings == nullptr || (static_cast<uint32_t>(mask) & settings->deviceMask) != 0)
            d->SendLightSyncData(settings ? bytes.data() : nullptr, mode,
                                 static_cast<uint8_t>(arg));
        else
            d->SendLightSyncData(nullptr, 0, 0);
    }
    return GetDeviceCount();
}

int TForm1::GetLightSyncDeviceMask() const {
    int mask = 0;
    for (int i = 0; i < GetDeviceCount(); ++i) {
        TClassDevice* d = GetDevice(i);
        if (d != nullptr && IsDeviceAvailable(i, false) && d->SupportsLightSync())
            mask |= d->LightSyncMask();
    }
    return mask;
}

void TForm1::SendTickCount(int deviceIndex) {
    if (TClassDevice* d = GetDevice(deviceIndex)) {
        d->SendTickReport();
    } else {
        for (int i = 0; i < GetDeviceCount(); ++i) {
            if (TClassDevice* each = GetDevice(i))
                each->SendTickReport();
        }
    }
    TimerLightSyncSetTickCount->setInterval(core::kTickCountIntervalMs);
    if (TimerLightSyncSetTickCount->isActive())
        TimerLightSyncSetTickCount->start();
}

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
