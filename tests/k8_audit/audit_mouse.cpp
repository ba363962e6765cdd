/*
 * Emulates a K8 mouse in memory and wires it to a real device object for tests. Output reports are
 * logged and answered with an echo through Send. A feature report 65 only stores an address and
 * count, which a later get of report 66 uses to return the memory, while report 64 tells whether
 * the last accepted set feature has finished. AuditRig puts the mouse behind a simulator bus or a
 * socket server, enumerates it, and forwards input reports to the device once that exists.
 */
#include "tests/k8_audit/audit_mouse.h"

#include <cerrno>

#include "device/device_k8.h"
#include "host/host_services.h"
#include "platform/hid/socket_bus.h"
#include "platform/ui/event_pump.h"
#include "tests/k8_audit/audit_socket_server.h"
#include "tests/support/wait_for.h"

namespace audit {
namespace {

// Vendor page 0xFF03: report 4 in and out (63 bytes), features 19 (30), 32 (48),
// 64 (1), 65 (4), 66 (260).
std::vector<uint8_t> Descriptor() {
    std::vector<uint8_t> d = {0x06, 0x03, 0xFF, 0x0A, 0x03, 0xFF, 0xA1, 0x01,
                              0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08};
    // The count is written low byte first in two bytes because 260 does not fit in one: it becomes
    // 0x04, 0x01. Counts leave out the report id, so 63 here is a 64-byte report in WriteOutput.
    auto add = [&d](uint8_t id, uint16_t count, uint8_t main) {
        d.insert(d.end(), {0x85, id, 0x96, static_cast<uint8_t>(count & 0xFF),
                           static_cast<uint8_t>(count >> 8), 0x09, 0x01, main, 0x02});
    };
    add(4, 63, 0x81);
    add(4, 63, 0x91);
    add(19, 30, 0xB1);
    add(32, 48, 0xB1);
    add(64, 1, 0xB1);
    add(65, 4, 0xB1);
    add(66, 260, 0xB1);
    d.push_back(0xC0);
    return d;
}

}  // namespace

AuditMouse::AuditMouse() {
    identity_.vendorId = 0x3E53;
    identity_.productId = 0x38D5;
    identity_.versionNumber = 0x0099;
    identity_.busAddress = 7;
    identity_.productName = "audit mouse";
    identity_.reportDescriptor = Descriptor();
}

// Uses up one permitted transfer per call. With failAfter = 2 two transfers pass, then the counter
// stays at 0 and all later ones fail. Callers ask before logging, so a failed transfer leaves no
// entry in the log.
bool AuditMouse::Vanished() {
    if (failAfter < 0)
        return false;
    if (failAfter == 0)
        return true;
    --failAfter;
    return false;
}

int AuditMouse::WriteOutput(std::span<const uint8_t> report) {
    if (Vanished())
        return -ENODEV;
    // Logged before the checks, so a test also sees reports that are then refused.
    log.push_back({'W', {report.begin(), report.end()}});
    if (report.size() != 64 || report[0] != 4)
        return -EINVAL;
    std::vector<uint8_t> answer(64, 0);
    answer[0] = 4;
    answer[1] = report[1];
    // Command 1 carries the nine status bytes at 3..11 of the answer; other commands get a bare
    // echo.
    if (report[1] == 1) {
        for (std::size_t i = 0; i < status.size(); ++i)
            answer[3 + i] = status[i];
    }
    if (shortEchoFirst) {
        Send(std::vector<uint8_t>(answer.begin(), answer.end() - 1));
        delayedEcho_ = answer;
        // Counted from the last Tick, not from the moment of the write. A second command before
        // the echo is due replaces the waiting one.
        delayedAt_ = now_ + delayMs;
        fullEchoSent = false;
    } else {
        Send(answer);
        fullEchoSent = true;
    }
    return static_cast<int>(report.size());
}

void AuditMouse::Tick(uint32_t nowMs) {
    now_ = nowMs;
    // The signed difference survives a wrap of the clock: due at 0xFFFFFFFB and now 5 gives 10, so
    // the echo goes out.
    if (!delayedEcho_.empty() && static_cast<int32_t>(nowMs - delayedAt_) >= 0) {
        Send(std::move(delayedEcho_));
        // A moved-from vector has no guaranteed content; clearing it makes sure the echo is sent
        // once.
        delayedEcho_.clear();
        fullEchoSent = true;
    }
}

int AuditMouse::SetFeature(std::span<const uint8_t> report) {
    if (Vanished())
        return -ENODEV;
    log.push_back({'S', {report.begin(), report.end()}});
    if (report.empty())
        return -EINVAL;
    // Reads without a bounds check, so each case must test the size first.
    const auto word = [&report](std::size_t at) {
        return static_cast<uint16_t>(report[at] | (report[at + 1] << 8));
    };
    switch (report[0]) {
        case 65:
            if (report.size() != 5 || word(3) < 1 || word(3) > 256)
                return -EINVAL;
            readAddress_ = word(1);
            readCount_ = word(3);
            break;
        case 66: {
            if (report.size() != 261 || word(3) < 1 || word(3) > 256)
                return -EINVAL;
            // The report always has room for 256 bytes after its 5-byte head, but only the counted
            // ones are stored. Addresses wrap at 64 KiB: the byte after 0xFFFF goes to 0.
            const uint16_t at = word(1);
            for (uint16_t i = 0; i < word(3); ++i)
                memory[static_cast<uint16_t>(at + i)] = report[5 + i];
            break;
        }
        case 32:
            if (report.size() != 49)
                return -EINVAL;
            break;
        default:
            return -EPIPE;
    }
    // Reached by accepted reports only; a refused one leaves the ready countdown as it was.
    pendingNotReady_ = notReadyPolls;
    return static_cast<int>(report.size());
}

int AuditMouse::GetFeature(std::span<uint8_t> report) {
    if (report.empty())
        return -EINVAL;
    if (Vanished())
        return -ENODEV;
    const uint8_t id = report[0];
    log.push_back({'G',
                   {id, static_cast<uint8_t>(report.size() & 0xFF),
                    static_cast<uint8_t>(report.size() >> 8)}});
    // Starts at 1 to keep the report id and clear whatever the caller's buffer held.
    std::fill(report.begin() + 1, report.end(), 0);
    switch (id) {
        case 64:
            if (report.size() != 2)
                return -EINVAL;
            if (readyStalls)
                return -EPIPE;
            // With notReadyPolls = 2 the polls after a set feature read 0, 0, 1.
            report[1] = pendingNotReady_ > 0 ? 0 : 1;
            if (pendingNotReady_ > 0)
                --pendingNotReady_;
            break;
        case 66:
            if (report.size() != 261)
                return -EINVAL;
            report[1] = static_cast<uint8_t>(readAddress_ & 0xFF);
            report[2] = static_cast<uint8_t>(readAddress_ >> 8);
            report[3] = static_cast<uint8_t>(readCount_ & 0xFF);
            report[4] = static_cast<uint8_t>(readCount_ >> 8);
            for (uint16_t i = 0; i < readCount_; ++i)
                report[5 + i] = memory[static_cast<uint16_t>(readAddress_ + i)];
            break;
        case 19:
            if (report.size() != 31)
                return -EINVAL;
            break;
        default:
            return -EPIPE;
    }
    return static_cast<int>(report.size());
}

AuditRig::AuditRig(bool overSocket) {
    TestCoreApp();
    SetAppPaths(ConfigDir(), ConfigDir());
    mouse_ = std::make_shared<AuditMouse>();
    std::unique_ptr<plat::HidBus> bus;
    if (overSocket) {
        const std::string path = (ConfigDir() / "hid.sock").string();
        // The constructor binds and listens before it returns, so the socket exists when the
        // client bus is made.
        server_ = std::make_unique<AuditSocketServer>(mouse_, path);
        bus = std::make_unique<plat::SocketBus>(QString::fromStdString(path));
    } else {
        auto simulator = std::make_unique<plat::SimulatorBus>();
        simulator->Plug(mouse_);
        bus = std::move(simulator);
    }
    controller_ = std::make_unique<plat::HidController>(std::move(bus));
    controller_->OnDeviceData = [this](plat::HidDevice* d, uint8_t id, const uint8_t* data,
                                       uint16_t size) {
        // Enumeration runs before any device object exists; input arriving until then is dropped.
        if (device_)
            device_->DeliverInputReport(d, id, data, size);
    };
    controller_->Enumerate();
    SetHidController(controller_.get());
    pointer_.Allow();
}

AuditRig::~AuditRig() {
    // The device goes first, while the controller is still there; the global pointer is cleared
    // before the controller it refers to is destroyed.
    device_.reset();
    SetHidController(nullptr);
    controller_.reset();
    server_.reset();
}

void AuditRig::CreateDevice() {
    device_ = std::make_unique<TClassDeviceK8>(&pointer_);
}

int AuditRig::Connect() {
    if (!device_)
        CreateDevice();
    return device_->PollConnection();
}

bool AuditRig::Settle() {
    testsupport::Drain();
    // Needs a device, so Connect or CreateDevice must have run.
    return testsupport::WaitFor([this] { return !device_->PreviewTimer()->isActive(); });
}

}  // namespace audit
