#pragma once
// The simulated K8 mouse and its wireless receiver. Both models of one K8System share
// the mouse's state (memory, lighting, battery, faults), so switching between cable and
// receiver keeps what was written. The same models serve --simulate and harrow800-sim.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/device_model.h"

namespace sim {

struct K8Options {
    // What the mouse keeps, as its state file holds it: the 65536 bytes of memory, then
    // (since the flashed firmware is kept too) a trailer with the firmware version; a
    // file without the trailer keeps firmwareVersion. Anything else (a damaged or missing
    // file) gives the factory settings and key blocks.
    std::optional<std::vector<uint8_t>> initialMemory;
    // Hears that state, trailer included, when it differs from what it last heard: at the
    // end of a write run, after a firmware update and when the mouse goes away. A host
    // keeps it like the mouse's flash.
    std::function<void(std::span<const uint8_t> state)> keepMemory;
    uint16_t firmwareVersion = 0x0018;
    // The loader answering feature report 5: kind 5 (binary image, the K8's own) or a
    // HEX loader of kind 3 or 4 behind its unlock sequence (report 6).
    int loaderKind = 5;
    bool wireless = false;
    // Time each transfer takes, as a blocking hidraw request would (0 = instant).
    uint32_t transferLatencyUs = 0;
};

struct K8State;

class K8System {
public:
    explicit K8System(K8Options options = {});
    ~K8System();
    K8System(const K8System&) = delete;
    K8System& operator=(const K8System&) = delete;

    // The mouse's own interface (absent while wireless) and the receiver.
    std::shared_ptr<DeviceModel> Mouse() const { return mouse_; }
    std::shared_ptr<DeviceModel> Receiver() const { return receiver_; }

    // Presence that changes by itself: "wired"/"wireless", a vanish fault, the loader's
    // reset. A host plugs or unplugs the model when told; while a model is absent its
    // transfers fail with -ENODEV.
    using PresenceListener = std::function<void(DeviceModel& model, bool present)>;
    void SetPresenceListener(PresenceListener listener);
    bool MousePresent() const;
    bool ReceiverPresent() const;

    // Control lines for either model ("dpi-stage 3", "battery 40", "fault vanish 5").
    bool Control(std::string_view line, std::string& reply);

    // The 64 KiB memory as it stands, for tests and "dump-memory".
    std::vector<uint8_t> Memory() const;
    // Number of transfers (writes, feature sets and gets) the mouse has seen.
    uint64_t TransferCount() const;

private:
    std::shared_ptr<K8State> state_;
    std::shared_ptr<DeviceModel> mouse_;
    std::shared_ptr<DeviceModel> receiver_;
};

// A mouse and its receiver on one state, like the models of a K8System, for hosts that
// serve the models themselves.
struct K8Models {
    std::unique_ptr<DeviceModel> mouse;
    std::unique_ptr<DeviceModel> receiver;
};
K8Models MakeK8Models(K8Options options = {});

// For hosts that serve models made by the functions above: `changed` hears, from the
// model's Tick, that the model left the bus or came back by itself ("wireless",
// "wired", a vanish fault, the loader's reset); the host then unplugs or plugs it.
// False for a model that is not a K8 model.
bool SetPresenceHandler(DeviceModel& model, std::function<void(bool present)> changed);
// Whether a K8 model is on the bus now (true for any other model).
bool IsPresent(const DeviceModel& model);

// The state file of a simulated mouse: 65536 bytes of memory, then "K8FW", the firmware
// version and a 16-bit checksum of those six bytes (start 0x3EFF), little-endian.
inline constexpr std::size_t kK8MemorySize = 65536;
inline constexpr std::size_t kK8StateTrailerSize = 8;
std::vector<uint8_t> EncodeK8State(std::span<const uint8_t> memory, uint16_t firmwareVersion);
// The memory and, from a file that has it, the version; nothing for a damaged file.
struct K8StateImage {
    std::vector<uint8_t> memory;
    std::optional<uint16_t> firmwareVersion;
};
std::optional<K8StateImage> DecodeK8State(std::span<const uint8_t> file);

// Report descriptors of the two interfaces.
std::vector<uint8_t> K8MouseReportDescriptor();
std::vector<uint8_t> K8ReceiverReportDescriptor();

}  // namespace sim
