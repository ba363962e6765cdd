// Any bytes as the --sim-memory file: it is taken when it holds the mouse's 65536 bytes of
// memory, alone or with the firmware version's trailer (the mouse model checks the rest),
// and the K8 device object connects to the simulated mouse through the HID controller.
// Whatever the file holds, nothing crashes or hangs, the object's profile stays in range,
// and when the models go the file is either as it was or the mouse's whole state (memory
// and a sound trailer), never cut.
//
// Input: with an even first byte the rest is the file as it is; with an odd one the rest
// is XORed onto the factory memory's settings block and key area, whose checksums are
// then made right (flag 2), and the trailer is added (flag 4, the version from the
// flags' high bits), so that the memory reaches the decoders.
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <span>
#include <vector>

#include "core/byte_order.h"
#include "core/checksum.h"
#include "core/k8_ids.h"
#include "core/k8_key_block.h"
#include "core/k8_settings_block.h"
#include "device/device_k8.h"
#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/hid/hid_backends.h"
#include "platform/hid/hid_controller.h"
#include "platform/hid/simulator_bus.h"
#include "platform/system/atomic_file.h"
#include "platform/system/pointer_settings.h"
#include "sim/k8_models.h"
#include "tests/support/test_core_app.h"
#include "tests/support/wait_for.h"

namespace {

using core::KeyBlock;
using core::SettingsBlock;

constexpr std::size_t kMemorySize = sim::kK8MemorySize;
constexpr std::size_t kStateSize = kMemorySize + sim::kK8StateTrailerSize;

const std::vector<uint8_t>& FactoryMemory() {
    static const std::vector<uint8_t> memory = sim::K8System().Memory();
    return memory;
}

void SealBlock(std::span<uint8_t> block, std::size_t checksumOffset, uint16_t start) {
    core::PutU16LE(block, checksumOffset, core::Checksum16(block.first(checksumOffset), start));
}

const QTemporaryDir& Folder() {
    static const QTemporaryDir dir(
        QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/harrow800-fuzz-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/harrow800-fuzz-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    return dir;
}

void ClearFolder(const QString& path) {
    QDir dir(path);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestCoreApp();
    std::span<const uint8_t> in(data, size);
    const uint8_t flags = in.empty() ? 0 : in[0];
    in = in.subspan(std::min<std::size_t>(1, in.size()));
    std::vector<uint8_t> file(in.begin(), in.end());
    if ((flags & 1) != 0) {
        file = FactoryMemory();
        const auto settings =
            std::span<uint8_t>(file).subspan(core::K8SettingsAddress, SettingsBlock::kSize);
        const auto keyArea =
            std::span<uint8_t>(file).subspan(core::K8KeyAreaAddress, core::kKeyAreaSize);
        for (std::size_t i = 0; i < in.size() && i < settings.size() + keyArea.size(); ++i) {
            uint8_t& b = i < settings.size() ? settings[i] : keyArea[i - settings.size()];
            b ^= in[i];
        }
        if ((flags & 2) != 0) {
            SealBlock(settings, SettingsBlock::kChecksumOffset, SettingsBlock::kChecksumStart);
            for (int k = 0; k < core::kK8ButtonCount; ++k) {
                SealBlock(
                    keyArea.subspan(KeyBlock::kSize * static_cast<std::size_t>(k), KeyBlock::kSize),
                    KeyBlock::kChecksumOffset, KeyBlock::kChecksumStart);
            }
        }
        // The file as the mouse writes it: with its firmware version after the memory.
        if ((flags & 4) != 0)
            file = sim::EncodeK8State(file, static_cast<uint16_t>(0x0010 + (flags >> 3)));
    }

    const QString folder = Folder().path();
    ClearFolder(folder);
    const std::filesystem::path memoryFile = folder.toStdString() + "/sim-memory.bin";
    {
        std::ofstream out(memoryFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
    }
    const auto loaded = plat::LoadSimulatedMemory(memoryFile);
    const bool whole = file.size() == kMemorySize || file.size() == kStateSize;
    if (loaded.has_value() != whole || (loaded && *loaded != file))
        std::abort();

    {
        ScopedProcessState state;
        SetAppPaths(folder.toStdString(), folder.toStdString());
        auto owned = std::make_unique<plat::SimulatorBus>();
        for (auto& model : plat::MakeSimulatedDevices(memoryFile))
            owned->Plug(model);
        plat::HidController controller(std::move(owned));
        plat::FakePointerSettings pointer;
        pointer.Allow();
        TClassDeviceK8 device(&pointer);
        controller.OnDeviceData = [&device](plat::HidDevice* d, uint8_t id, const uint8_t* bytes,
                                            uint16_t length) {
            device.DeliverInputReport(d, id, bytes, length);
        };
        controller.Enumerate();
        SetHidController(&controller);
        int rc = 0;
        for (int attempt = 0; attempt < 3 && rc != 1; ++attempt) {
            rc = device.PollConnection();
            testsupport::Drain(8);
        }
        if (rc == 1 && device.settingsLoaded == 0)
            std::abort();
        if (device.activeProfile < 0 || device.activeProfile >= core::kK8ProfileCount)
            std::abort();
        device.PreviewTimer()->stop();
        device.LedTimer()->stop();
        SetHidController(nullptr);
    }

    const auto after = plat::ReadWholeFile(memoryFile, kStateSize + 1);
    if (!after || (*after != file && (after->size() != kStateSize || !sim::DecodeK8State(*after))))
        std::abort();
    return 0;
}
