// Transfer faults, timing, presence and the reports the firmware sends by itself.
#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>

#include "core/k8_ids.h"
#include "sim/k8_state.h"

namespace sim {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kBatteryInterval = std::chrono::seconds(30);
}  // namespace

// An absent mouse fails before the latency and the counters, so such a call neither blocks, adds
// to transfers nor uses up a fault.
int K8State::BeginMouseTransfer() {
    if (!mousePresent)
        return -ENODEV;
    if (options.transferLatencyUs > 0) {
        // A hidraw request blocks its caller for the bus time; so does this one.
        std::this_thread::sleep_for(std::chrono::microseconds(options.transferLatencyUs));
    }
    ++transfers;
    // With vanishAfter at 2, two transfers pass this check and bring it to 0, and the third takes
    // the mouse off the bus. Resetting to -1 makes the fault fire once, so the mouse works again
    // when it returns.
    if (faults.vanishAfter == 0) {
        faults.vanishAfter = -1;
        SetMousePresent(false);
        return -ENODEV;
    }
    if (faults.vanishAfter > 0)
        --faults.vanishAfter;
    if (faults.stallNext > 0) {
        --faults.stallNext;
        return -EPIPE;
    }
    return 0;
}

std::vector<uint8_t> K8State::StatusReport() const {
    const auto s = StoredSettings();
    std::vector<uint8_t> r(core::K8CommandReportLength, 0);
    r[0] = core::K8CommandReportId;
    r[1] = core::K8CodeStatus;
    r[3] = s[0];  // report rate
    r[4] = s[1];  // current stage
    r[5] = s[2];  // lighting on
    r[6] = s[3];  // effect
    r[7] = s[5];  // brightness
    r[8] = s[4];  // speed
    r[9] = s[37];
    r[10] = s[38];
    r[11] = s[39];
    // Stages are stored five bytes apart from offset 7, with the DPI in steps of 200 less one: a
    // stored 3 gives 200 * 4 = 800 = 0x0320, sent low byte first as 20 03.
    for (int st = 0; st < 5; ++st) {
        const unsigned dpi = 200u * (s[7 + 5 * st] + 1u);
        r[12 + 2 * st] = static_cast<uint8_t>(dpi);
        r[13 + 2 * st] = static_cast<uint8_t>(dpi >> 8);
    }
    return r;
}

std::vector<uint8_t> K8State::ReceiverReport(uint8_t code, uint8_t value) const {
    return {core::K8ReceiverReportId,
            static_cast<uint8_t>(core::MouseVendorId),
            static_cast<uint8_t>(core::MouseVendorId >> 8),
            static_cast<uint8_t>(core::K8MouseProductId),
            static_cast<uint8_t>(core::K8MouseProductId >> 8),
            code,
            value};
}

void K8State::SendMouse(std::vector<uint8_t> report) {
    if (mousePresent && emitMouse)
        emitMouse(std::move(report));
}

void K8State::SendReceiver(std::vector<uint8_t> report) {
    if (receiverPresent && emitReceiver)
        emitReceiver(std::move(report));
}

void K8State::Answer(std::vector<uint8_t> report) {
    // Dropping comes before delaying, so a dropped answer is never queued. The drop count runs
    // down per answer, while the delay stays in force until the fault is changed.
    if (faults.dropAnswers > 0) {
        --faults.dropAnswers;
        return;
    }
    if (faults.answerDelayMs > 0) {
        pending.push_back({Clock::now() + std::chrono::milliseconds(faults.answerDelayMs), false,
                           std::move(report)});
        WakeHosts();
        return;
    }
    SendMouse(std::move(report));
}

void K8State::SetMousePresent(bool present, std::chrono::milliseconds after) {
    // Takes effect for transfers at once; the host hears of it at the next tick.
    if (after.count() == 0)
        mousePresent = present;
    // With a delay, mousePresent keeps its old value until Tick applies this entry, so a leave now
    // and a return in 500 ms can be queued as two calls.
    presenceChanges.push_back({Clock::now() + after, true, present});
    WakeHosts();
    // Leaving ends the preview and the remaining not-ready polls at the time of the call, even
    // when the departure itself is delayed.
    if (!present) {
        previewActive = false;
        readyPollsLeft = 0;
    }
}

void K8State::SetDpiStage(uint8_t stage) {
    memory[core::K8SettingsAddress + 1] = stage;
    SealStoredSettings();
    if (previewActive)
        previewBlock[1] = stage;
    if (!wireless)
        SendMouse(StatusReport());
}

void K8State::ButtonEvent(uint8_t code) {
    if (wireless) {
        SendReceiver(ReceiverReport(core::K8ReceiverButtonEvent, code));
    } else {
        std::vector<uint8_t> r(core::K8CommandReportLength, 0);
        r[0] = core::K8CommandReportId;
        r[1] = core::K8CodeButtonAction;
        r[2] = code;
        SendMouse(std::move(r));
    }
}

// The level is kept even over the cable, where nothing is sent; SetWireless then reports it on the
// switch. Each report restarts the 30 s interval, so one sent at 10 s puts the next at 40 s.
void K8State::SetBattery(uint8_t level) {
    battery = level;
    if (wireless) {
        SendReceiver(ReceiverReport(core::K8ReceiverBatteryEvent, battery));
        lastBattery = Clock::now();
        WakeHosts();
    }
}

void K8State::SetWireless(bool on) {
    if (wireless == on)
        return;
    wireless = on;
    SetMousePresent(!on);
    if (on)
        SetBattery(battery);
}

void K8State::Tick() {
    const auto now = Clock::now();
    for (std::size_t i = 0; i < presenceChanges.size();) {
        if (presenceChanges[i].due > now) {
            ++i;
            continue;
        }
        PresenceChange change = presenceChanges[i];
        // Erased before the callbacks run, since they may queue further changes and move the
        // vector's storage. i stays put because the next entry slides into its place.
        presenceChanges.erase(presenceChanges.begin() + static_cast<std::ptrdiff_t>(i));
        if (change.mouse) {
            mousePresent = change.present;
            if (change.present)
                ++mouseBusAddress;  // a new enumeration
        }
        DeviceModel* model = change.mouse ? mouseModel : receiverModel;
        if (presenceListener && model)
            presenceListener(*model, change.present);
        const auto& handler = change.mouse ? mousePresenceHandler : receiverPresenceHandler;
        if (handler)
            handler(change.present);
    }
    // Runs after the presence changes, so an answer due in the same tick as the mouse's departure
    // is dropped and one due with its return is sent.
    for (std::size_t i = 0; i < pending.size();) {
        if (pending[i].due > now) {
            ++i;
            continue;
        }
        Pending p = std::move(pending[i]);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        if (p.toReceiver) {
            SendReceiver(std::move(p.report));
        } else {
            SendMouse(std::move(p.report));
        }
    }
    if (wireless && now - lastBattery >= kBatteryInterval)
        SetBattery(battery);
}

void K8State::WakeHosts() {
    if (mouseModel)
        mouseModel->RequestTick();
    if (receiverModel)
        receiverModel->RequestTick();
}

uint32_t K8State::NextTickMs() const {
    using namespace std::chrono;
    std::optional<steady_clock::time_point> next;
    auto consider = [&next](steady_clock::time_point t) {
        if (!next || t < *next)
            next = t;
    };
    for (const auto& p : pending)
        consider(p.due);
    for (const auto& c : presenceChanges)
        consider(c.due);
    if (wireless)
        consider(lastBattery + kBatteryInterval);
    if (!next)
        return 0;
    // The cast cuts fractions of a millisecond and an overdue item gives a negative number; the
    // lower bound of 1 keeps both from reading as 0, which means idle. Work further off than 60 s
    // gets an early tick that finds it not yet due.
    const auto left = duration_cast<milliseconds>(*next - steady_clock::now()).count();
    return static_cast<uint32_t>(std::clamp<long long>(left, 1, 60000));
}

}  // namespace sim
