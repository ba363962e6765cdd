// Device arrival and removal: the rescan after the controller reports a change, and the
// input reports of opened devices.
#include <QTimer>

#include "app/bus_service.h"
#include "app/main_window.h"
#include "device/device_base.h"
#include "device/device_registry.h"
#include "dialogs/setting_dialog.h"
#include "host/shell_hook.h"
#include "platform/ui/event_pump.h"
#include "update/update_window.h"

void TForm1::HidCtrlDeviceChange() {
    if (!Started || plat::IsTerminating())
        return;
    // A change reported while a scan runs (a device's initial read runs the event loop)
    // must not poll the device being started: that would reset it in the middle of its
    // read. The scan is run again once the current one has ended.
    if (scanningDevices_) {
        rescanPending_ = true;
        return;
    }
    scanningDevices_ = true;
    do {
        rescanPending_ = false;
        ScanDevices();
    } while (rescanPending_ && !plat::IsTerminating());
    scanningDevices_ = false;
}

void TForm1::ScanDevices() {
    // A mouse restarting after its firmware update is not a first arrival: the main
    // window must not come up over the update window.
    const bool wasConnected = AnyDeviceConnected() || IsFirmwareUpdating();

    int notStarted = 0;
    bool anyLost = false;
    bool anyPresent = false;
    int newIndex = -1;
    for (int i = 0; i < GetDeviceCount(); ++i) {
        TClassDevice* d = GetDevice(i);
        if (d == nullptr)
            continue;
        const int answer = d->PollConnection();
        if (answer == -100)
            ++notStarted;
        if (answer < 0)
            anyLost = true;
        if (answer == 1) {
            anyPresent = true;
            if (newIndex < 0 && d->IsConnected())
                newIndex = i;
        }
    }
    if (plat::IsTerminating())
        return;
    DebugLog(QStringLiteral("[Unit1] 5555"));

    if (notStarted > 0) {
        TimerDevChange->stop();
        TimerDevChange->start();
    }
    if (wmInput_)
        wmInput_->DeviceChange();
    DebugLog(QStringLiteral("[Unit1] FwUpdateHidDeviceChangeProcess()"));

    const int current = registry_ ? registry_->CurrentDevice : 0;
    if (AnyDeviceAvailable(false)) {
        if (anyLost && !SelectDevice(current, false))
            NextDevice();
        if (anyPresent) {
            UpdateTrayState(-1);
            if (wasConnected) {
                if (IsFirmwareUpdating() || (newIndex >= 0 && newIndex != current)) {
                    if (TClassDevice* d = GetDevice(newIndex >= 0 ? newIndex : current))
                        d->WindowShown();
                }
                RefreshMainCaptions();
            } else {
                if (newIndex >= 0)
                    SelectDevice(newIndex, false);
                ShowMainWindow(ShowOnFirstArrival, true);
                ShowOnFirstArrival = false;
            }
        }
        SendTickCount(-1);
        SetShellHook(true, true);
        // A device that came back may bring profiles with other links.
        UpdateProgramWatcher();
    } else {
        SetShellHook(false, true);
        UpdateTrayState(-1);
        close();
    }
    if ((anyPresent || anyLost) && formEdit_ != nullptr && formEdit_->LightSyncRunning())
        formEdit_->SetLightSyncDevices(GetLightSyncDeviceMask(), false);
    if ((anyPresent || anyLost) && formUpdate_)
        formUpdate_->RefreshPendingUpdates();
    if (sessionBus_)
        sessionBus_->DevicesChanged();
}

void TForm1::TimerDevChangeTimer() {
    TimerDevChange->stop();
    HidCtrlDeviceChange();
}

void TForm1::HidCtrlDeviceData(plat::HidDevice* device, uint8_t reportId, const uint8_t* report,
                               uint16_t size) {
    if (!Started || plat::IsTerminating())
        return;
    for (int i = 0; i < GetDeviceCount(); ++i) {
        TClassDevice* d = GetDevice(i);
        if (d != nullptr && d->DeliverInputReport(device, reportId, report, size))
            break;
    }
}
