/*
 * Builds a HidController on the bus that the options name and, for the simulator, the device
 * models plugged into it. A memory file, when given, is loaded as the models are made and
 * rewritten later through a callback handed to the K8 models. Whether those models exist is
 * settled at compile time by the presence of their header; without it the memory file is ignored
 * and one placeholder device takes their place.
 */
#include "platform/hid/hid_backends.h"

#include "platform/hid/hidraw_bus.h"
#include "platform/hid/simulator_bus.h"
#include "platform/hid/socket_bus.h"
#include "platform/system/atomic_file.h"

#if __has_include("sim/k8_models.h")
#include "sim/k8_models.h"
#define HARROW_HAVE_K8_MODELS 1
#endif

namespace plat {

namespace {

#ifndef HARROW_HAVE_K8_MODELS
// Stand-in until the K8 models are part of the tree: a device no class matches, so the
// program runs with the simulator and simply finds nothing.
class PlaceholderModel final : public sim::DeviceModel {
public:
    PlaceholderModel() {
        identity_.productName = "Simulated HID device";
        identity_.busAddress = 1;
        identity_.reportDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00,
                                      0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x08, 0x09, 0x01,
                                      0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0};
    }
    const sim::DeviceIdentity& Identity() const override { return identity_; }
    // Claims the full length, because HidDevice::WriteFile treats a shorter count as a failure.
    int WriteOutput(std::span<const uint8_t> report) override {
        return static_cast<int>(report.size());
    }
    int SetFeature(std::span<const uint8_t>) override { return -32; }
    int GetFeature(std::span<uint8_t>) override { return -32; }
    uint32_t TickIntervalMs() const override { return 0; }

private:
    sim::DeviceIdentity identity_;
};
#endif

}  // namespace

std::optional<std::vector<uint8_t>> LoadSimulatedMemory(const std::filesystem::path& file) {
    // The memory alone (as files were before the firmware version was kept) or with the
    // version after it; the mouse model checks the rest.
#ifdef HARROW_HAVE_K8_MODELS
    constexpr std::size_t kMemorySize = sim::kK8MemorySize;
    constexpr std::size_t kWithVersion = kMemorySize + sim::kK8StateTrailerSize;
#else
    constexpr std::size_t kMemorySize = 65536;
    // Both sizes are equal in this build, so the test below accepts a single length.
    constexpr std::size_t kWithVersion = kMemorySize;
#endif
    // The limit is one above the largest accepted size, so a longer file still fails the size test
    // even if it is cut there: with 65536 accepted, the limit is 65537.
    auto bytes = ReadWholeFile(file, kWithVersion + 1);
    if (!bytes || (bytes->size() != kMemorySize && bytes->size() != kWithVersion))
        return std::nullopt;
    return bytes;
}

bool KeepSimulatedMemory(const std::filesystem::path& file, std::span<const uint8_t> memory) {
    // The error code selects the overload that does not throw. Its value is not read: without the
    // directory the write below fails, and that result is returned.
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    return WriteFileAtomic(file, memory);
}

std::vector<std::shared_ptr<sim::DeviceModel>> MakeSimulatedDevices(
    const std::optional<std::filesystem::path>& memoryFile) {
    std::vector<std::shared_ptr<sim::DeviceModel>> models;
#ifdef HARROW_HAVE_K8_MODELS
    sim::K8Options options;
    if (memoryFile) {
        options.initialMemory = LoadSimulatedMemory(*memoryFile);
        // The path is copied into the callback, since memoryFile is a reference and the callback
        // runs after this function has returned.
        options.keepMemory = [file = *memoryFile](std::span<const uint8_t> state) {
            KeepSimulatedMemory(file, state);
        };
    }
    sim::K8Models k8 = sim::MakeK8Models(std::move(options));
    models.push_back(std::move(k8.mouse));
    models.push_back(std::move(k8.receiver));
#else
    (void)memoryFile;
    models.push_back(std::make_shared<PlaceholderModel>());
#endif
    return models;
}

std::unique_ptr<HidController> MakeHidController(const HidBackendOptions& options) {
    switch (options.kind) {
        case HidBackendKind::Socket:
            return std::make_unique<HidController>(std::make_unique<SocketBus>(options.socketPath));
        case HidBackendKind::Simulator: {
            auto bus = std::make_unique<SimulatorBus>();
            // Plugged in before the controller takes the bus, so the devices are already present
            // when Enumerate starts it.
            for (auto& model : MakeSimulatedDevices(options.simulatorMemory))
                bus->Plug(model);
            return std::make_unique<HidController>(std::move(bus));
        }
        // Shares its branch with default, so a kind outside the enumerators also gives a hidraw
        // controller and not a null pointer.
        case HidBackendKind::Hidraw:
        default:
            return std::make_unique<HidController>(std::make_unique<HidrawBus>());
    }
}

}  // namespace plat
