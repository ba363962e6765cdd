// The wireless receiver's reports: battery level in the tray hint and button events that
// ask this PC to launch a program or type a text.
#include "app/bus_service.h"
#include "app/main_window.h"
#include "app/tray_state.h"
#include "core/k8_ids.h"
#include "device/device_base.h"
#include "device/device_registry.h"
#include "host/instance_messages.h"
#include "platform/ui/event_pump.h"
#include "platform/ui/posted_message.h"

// The listener is built on the controller that HidCtrl owns, so HidCtrl must exist first and go
// last: the constructor makes it well before this call, and the destructor resets wmInput_ before
// it.
void TForm1::CreateWmInput() {
    wmInput_ = std::make_unique<TWmInput>(HidCtrl.get());
    wmInput_->OnHidDataIn = [this](TWmInput*, const RawInputDevice& device,
                                   const RawHidBlock& raw) { WmInputHidDataIn(device, raw); };
    // Reports of any other vendor's receiver are dropped on arrival: do not open it at all.
    wmInput_->AcceptDevice = [](uint16_t vendorId, uint16_t productId) {
        const ReceiverIdentity r = K8ReceiverIdentity();
        return vendorId == r.vendorId && productId == r.productId;
    };
    wmInput_->AddUsage(core::K8ReceiverUsagePage, core::K8ReceiverUsage, TWmInput::kFlagInputSink);
    if (!wmInput_->Active())
        DebugLog(QStringLiteral("[Unit1] receiver listener not active"));
}

void TForm1::WmInputHidDataIn(const RawInputDevice& device, const RawHidBlock& raw) {
    // Reports can arrive while start-up is unfinished or after the end has begun; Constructed
    // turns true only as the constructor's last step.
    if (plat::IsTerminating() || !Constructed || raw.dwCount == 0)
        return;
    std::vector<RawInputDeviceAnswers> answers;
    for (int i = 0; i < GetDeviceCount(); ++i) {
        TClassDevice* d = GetDevice(i);
        if (d == nullptr)
            continue;
        RawInputDeviceAnswers a;
        // This is the registry index, not the position in answers: empty slots are skipped, so the
        // two can differ, and the posts below go back through GetDevice().
        a.deviceIndex = i;
        a.wantsRawInput = d->WantsRawInput();
        // The lambda holds a bare device pointer, so answers must not be kept beyond this call.
        a.matchesRawInputDevice = [d](uint16_t first, uint16_t second) {
            return d->MatchesRawInputDevice(first, second);
        };
        a.isConnected = d->IsConnected();
        a.buttonEventCode = d->ButtonEventCode();
        a.batteryEventCode = d->BatteryEventCode();
        answers.push_back(std::move(a));
    }
    // Without a tray the hint is empty and a new one is dropped, but button actions and battery
    // levels are still passed on.
    plat::TrayIcon* tray = CoolTrayIcon1();
    const QString hint = tray ? tray->Hint() : QString();
    const ReceiverReportOutcome out =
        ::WmInputHidDataIn(device.vendorId, device.productId, raw.dwSizeHid, raw.dwCount,
                           raw.bRawData, K8ReceiverIdentity(), answers, hint);
    for (const ButtonActionPost& post : out.actions)
        PostButtonAction(post.code, GetDevice(post.deviceIndex));
    // The bus object exists only from StartRunning() on; levels that come earlier reach the hint
    // alone.
    for (const BatteryLevelReport& level : out.batteryLevels) {
        if (sessionBus_)
            sessionBus_->BatteryReport(level.deviceIndex, level.level);
    }
    if (out.newHint && tray)
        tray->SetHint(*out.newHint);
}
