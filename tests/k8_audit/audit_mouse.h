#pragma once
// A minimal K8 mouse of the test's own: a 64 KiB memory behind the read, write and ready
// reports, command echoes, a status answer, and a log of every transfer it sees.
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/hid/hid_controller.h"
#include "platform/hid/simulator_bus.h"
#include "platform/system/pointer_settings.h"
#include "sim/device_model.h"
#include "tests/support/test_core_app.h"

class TClassDeviceK8;

namespace audit {

struct Seen {
    char kind;                   // 'W' output report, 'S' set feature, 'G' get feature
    std::vector<uint8_t> bytes;  // as sent; for 'G' the report id and the asked length
    uint8_t Id() const { return bytes.empty() ? 0 : bytes[0]; }
    uint16_t Word(std::size_t at) const {
        return static_cast<uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
    }
};

class AuditMouse final : public sim::DeviceModel {
public:
    AuditMouse();
    const sim::DeviceIdentity& Identity() const override { return identity_; }
    int WriteOutput(std::span<const uint8_t> report) override;
    int SetFeature(std::span<const uint8_t> report) override;
    int GetFeature(std::span<uint8_t> report) override;
    void Tick(uint32_t nowMs) override;
    uint32_t TickIntervalMs() const override { return 1; }

    // Sends an input report (report id first) as the mouse would by itself.
    void Send(std::vector<uint8_t> report) { EmitInput(std::move(report)); }
    // Status data bytes 2..10 of the answer to command 1.
    std::array<uint8_t, 9> status{1, 2, 1, 128, 3, 1, 255, 0, 0};  // the defaults

    std::array<uint8_t, 65536> memory{};
    std::vector<Seen> log;
    // Ready answers with 0 before the flag is set, to exercise the poll.
    int notReadyPolls = 0;
    // The ready report stalls (-EPIPE) instead of answering.
    bool readyStalls = false;
    // Commands answered first by a report one byte short, the real echo after delayMs.
    bool shortEchoFirst = false;
    uint32_t delayMs = 0;
    bool fullEchoSent = false;
    // After this many transfers every further one fails as on a vanished node; -1 never.
    int failAfter = -1;

private:
    bool Vanished();
    sim::DeviceIdentity identity_;
    uint16_t readAddress_ = 0;
    uint16_t readCount_ = 0;
    int pendingNotReady_ = 0;
    std::vector<uint8_t> delayedEcho_;
    uint32_t delayedAt_ = 0;
    uint32_t now_ = 0;
};

// The device object on an in-process bus with only the audit mouse plugged in.
class AuditSocketServer;

class AuditRig {
public:
    // overSocket: the bus is a socket client talking to the audit socket server.
    explicit AuditRig(bool overSocket = false);
    ~AuditRig();
    // Builds the device object (reads Config_K8.ini); a test may write files before.
    void CreateDevice();
    int Connect();
    // Delivers what the mouse has sent (queued on the in-process bus), then lets the
    // debounced preview go out; false if it is still pending at the deadline.
    bool Settle();
    std::filesystem::path ConfigDir() const { return dir_.path().toStdString(); }
    AuditMouse& Mouse() { return *mouse_; }
    TClassDeviceK8& Device() { return *device_; }

private:
    QTemporaryDir dir_;
    std::shared_ptr<AuditMouse> mouse_;
    std::unique_ptr<AuditSocketServer> server_;
    std::unique_ptr<plat::HidController> controller_;
    plat::FakePointerSettings pointer_;
    std::unique_ptr<TClassDeviceK8> device_;
};

}  // namespace audit
