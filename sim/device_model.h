#pragma once
// A simulated HID device as the bus hosts see it: identity, report descriptor and the
// three kinds of transfer a hidraw node offers. Hosts (in-process bus, socket server)
// decide when the input reports a model produces reach the program.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct DeviceIdentity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;  // bcdDevice; the program reads it as the firmware version
    uint32_t busAddress = 0;
    std::string productName;  // UTF-8
    std::vector<uint8_t> reportDescriptor;
};

class DeviceModel {
public:
    using InputSink = std::function<void(std::vector<uint8_t> report)>;

    virtual ~DeviceModel() = default;
    virtual const DeviceIdentity& Identity() const = 0;

    // Each transfer takes or gives the report with its id in byte 0, like hidraw, and
    // returns the number of bytes transferred or a negative errno (-EPIPE, -EINVAL, ...).
    virtual int WriteOutput(std::span<const uint8_t> report) = 0;
    virtual int SetFeature(std::span<const uint8_t> report) = 0;
    virtual int GetFeature(std::span<uint8_t> report) = 0;  // report[0] holds the id asked for

    // Input reports (report id first) go to the sink, possibly from inside a transfer;
    // the host queues them and delivers them after the transfer returns.
    void SetInputSink(InputSink sink) { inputSink_ = std::move(sink); }

    // The host's hook to re-read TickIntervalMs; a model calls RequestTick when it has
    // scheduled new work outside a transfer (a control line, a delayed answer).
    void SetWakeSink(std::function<void()> sink) { wakeSink_ = std::move(sink); }
    void RequestTick() {
        if (wakeSink_)
            wakeSink_();
    }

    // Called by the host as time passes (milliseconds of a monotonic clock) so the model
    // can send periodic or delayed reports.
    virtual void Tick(uint32_t /*nowMs*/) {}
    // Milliseconds until the model next wants Tick; 0 = nothing due. Hosts ask again
    // after every transfer, control line and tick, so an idle model costs no wake-ups.
    virtual uint32_t TickIntervalMs() const { return 10; }

    // A control line from the simulator's operator ("battery 40", "button 3", ...).
    // Returns false for commands the model does not know.
    virtual bool Control(std::string_view /*line*/, std::string& /*reply*/) { return false; }

protected:
    void EmitInput(std::vector<uint8_t> report) {
        if (inputSink_)
            inputSink_(std::move(report));
    }

private:
    InputSink inputSink_;
    std::function<void()> wakeSink_;
};

}  // namespace sim
