// Any bytes as what a K8 mouse answers: its memory, the faults of its transfers and the
// input reports it sends, met by the K8 device object through the HID controller as a
// connection, unsolicited reports and a forced write. Whatever the mouse says, the
// object must not crash or hang, the profile files it saves must read back, and a write
// to a mouse that then answers cleanly must leave the shown profile in its memory.
//
// Input: flags, a tape length L, L tape bytes, then bytes XORed onto the simulated
// mouse's factory memory (settings block, then key area). Flag 1 makes every block's
// checksum right so that the memory reaches the decoders; flag 2 ends with the write.
// The tape decides each transfer's fault, one byte per transfer (0 answers cleanly, as
// does an empty tape); what is left after the connection becomes input reports.
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "core/byte_order.h"
#include "core/checksum.h"
#include "core/k8_ids.h"
#include "core/k8_key_block.h"
#include "core/k8_profile.h"
#include "core/k8_settings_block.h"
#include "device/device_k8.h"
#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/hid/hid_controller.h"
#include "platform/hid/simulator_bus.h"
#include "platform/system/atomic_file.h"
#include "platform/system/pointer_settings.h"
#include "platform/ui/event_pump.h"
#include "sim/k8_models.h"
#include "tests/support/test_core_app.h"
#include "tests/support/wait_for.h"

namespace {

using core::KeyBlock;
using core::SettingsBlock;

constexpr uint8_t kFixChecksums = 1;
constexpr uint8_t kWriteAtEnd = 2;
constexpr uint8_t kVanish = 0xFF;  // tape byte: the mouse leaves during this transfer

struct Tape {
    std::span<const uint8_t> bytes;
    uint8_t Next() {
        if (bytes.empty())
            return 0;
        const uint8_t b = bytes.front();
        bytes = bytes.subspan(1);
        return b;
    }
};

// The simulated mouse's memory as it leaves the factory, learnt once.
const std::vector<uint8_t>& FactoryMemory() {
    static const std::vector<uint8_t> memory = sim::K8System().Memory();
    return memory;
}

void SealBlock(std::span<uint8_t> block, std::size_t checksumOffset, uint16_t start) {
    core::PutU16LE(block, checksumOffset, core::Checksum16(block.first(checksumOffset), start));
}

// A mouse with the K8's identity whose answers come from the tape.
class TapeMouse final : public sim::DeviceModel {
public:
    TapeMouse(std::vector<uint8_t> memory, Tape* tape) : memory_(std::move(memory)), tape_(tape) {
        identity_.vendorId = core::MouseVendorId;
        identity_.productId = core::K8MouseProductId;
        identity_.versionNumber = 0x0018;
        identity_.productName = core::K8MouseName;
        identity_.reportDescriptor = sim::K8MouseReportDescriptor();
    }

    const sim::DeviceIdentity& Identity() const override { return identity_; }
    uint32_t TickIntervalMs() const override { return 0; }
    std::function<void()> vanish;
    const std::vector<uint8_t>& Memory() const { return memory_; }

    // 64 bytes of report 4 from the tape (zeros where it ends).
    void EmitFromTape(uint8_t reportId, std::size_t length) {
        std::vector<uint8_t> report(length, 0);
        if (!report.empty())
            report[0] = reportId;
        for (std::size_t i = 1; i < report.size(); ++i)
            report[i] = tape_->Next();
        EmitInput(std::move(report));
    }

    int WriteOutput(std::span<const uint8_t> report) override {
        const uint8_t t = tape_->Next();
        if (t == kVanish)
            return Vanish();
        if (report.size() < 2 || report[0] != core::K8CommandReportId || (t & 0x80) != 0)
            return -EPIPE;
        // Reports before the answer: anything the mouse might send meanwhile.
        for (int i = 0; i < (t & 3); ++i)
            EmitFromTape(core::K8CommandReportId, core::K8CommandReportLength);
        std::vector<uint8_t> echo(core::K8CommandReportLength, 0);
        echo[0] = core::K8CommandReportId;
        // A wrong code leaves the command unanswered (the object waits its timeout).
        echo[1] = (t & 4) != 0 ? static_cast<uint8_t>(report[1] ^ 0x40) : report[1];
        if ((t & 8) != 0) {
            for (std::size_t i = 2; i < echo.size(); ++i)
                echo[i] = tape_->Next();
        }
        EmitInput(std::move(echo));
        return static_cast<int>(report.size());
    }

    int SetFeature(std::span<const uint8_t> report) override {
        const uint8_t t = tape_->Next();
        if (t == kVanish)
            return Vanish();
        if (report.size() < 5 || (t & 0x80) != 0)
            return -EPIPE;
        const uint16_t address = core::GetU16LE(report.data() + 1);
        const uint16_t count = core::GetU16LE(report.data() + 3);
        if (report[0] == core::K8ReadRequestReportId) {
            readAddress_ = address;
            readCount_ = count;
        } else if (report[0] == core::K8MemoryDataReportId) {
            if (std::size_t{address} + count > memory_.size() || report.size() < 5u + count)
                return -EPIPE;
            std::copy_n(report.begin() + 5, count, memory_.begin() + address);
        }
        // A short count is a failed transfer to the object.
        return static_cast<int>(report.size()) - ((t & 0x40) != 0 ? 1 : 0);
    }

    int GetFeature(std::span<uint8_t> report) override {
        const uint8_t t = tape_->Next();
        if (t == kVanish)
            return Vanish();
        if (report.size() < 2 || (t & 0x80) != 0)
            return -EPIPE;
        const uint8_t id = report[0];
        std::fill(report.begin() + 1, report.end(), 0);
        if (id == core::K8ReadyReportId) {
            report[1] = (t & 0x40) != 0 ? 0 : 1;
        } else if (id == core::K8MemoryDataReportId && report.size() >= 5) {
            core::PutU16LE(report.data() + 1, readAddress_);
            core::PutU16LE(report.data() + 3, readCount_);
            const std::size_t n = std::min<std::size_t>(
                {readCount_, report.size() - 5,
                 memory_.size() - std::min<std::size_t>(readAddress_, memory_.size())});
            std::copy_n(memory_.begin() + readAddress_, n, report.begin() + 5);
            if ((t & 0x10) != 0 && n > 0) {  // one byte of the data damaged
                const std::size_t at = 5 + tape_->Next() % n;
                report[at] ^= tape_->Next();
            }
            if ((t & 0x40) != 0)
                report[0] = core::K8ReadRequestReportId;  // an answer to another report
        } else {
            return -EPIPE;
        }
        return static_cast<int>(report.size()) - ((t & 0x20) != 0 ? 1 : 0);
    }

private:
    int Vanish() {
        if (vanish)
            vanish();
        return -ENODEV;
    }

    sim::DeviceIdentity identity_;
    std::vector<uint8_t> memory_;
    Tape* tape_;
    uint16_t readAddress_ = 0;
    uint16_t readCount_ = 0;
};

const QTemporaryDir& ConfigFolder() {
    // In memory where the system has it: the object saves its profiles on every run.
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
    const std::size_t tapeLength = in.empty() ? 0 : std::min<std::size_t>(in[0], in.size() - 1);
    Tape tape{in.subspan(std::min<std::size_t>(1, in.size())).first(tapeLength)};
    in = in.subspan(std::min(in.size(), 1 + tapeLength));

    std::vector<uint8_t> memory = FactoryMemory();
    const auto settings =
        std::span<uint8_t>(memory).subspan(core::K8SettingsAddress, SettingsBlock::kSize);
    const auto keyArea =
        std::span<uint8_t>(memory).subspan(core::K8KeyAreaAddress, core::kKeyAreaSize);
    for (std::size_t i = 0; i < in.size() && i < settings.size() + keyArea.size(); ++i) {
        uint8_t& b = i < settings.size() ? settings[i] : keyArea[i - settings.size()];
        b ^= in[i];
    }
    if ((flags & kFixChecksums) != 0) {
        SealBlock(settings, SettingsBlock::kChecksumOffset, SettingsBlock::kChecksumStart);
        for (int k = 0; k < core::kK8ButtonCount; ++k) {
            SealBlock(
                keyArea.subspan(KeyBlock::kSize * static_cast<std::size_t>(k), KeyBlock::kSize),
                KeyBlock::kChecksumOffset, KeyBlock::kChecksumStart);
        }
    }

    const QString folder = ConfigFolder().path();
    ClearFolder(folder);
    {
        ScopedProcessState state;
        SetAppPaths(folder.toStdString(), folder.toStdString());
        auto mouse = std::make_shared<TapeMouse>(std::move(memory), &tape);
        auto owned = std::make_unique<plat::SimulatorBus>();
        plat::SimulatorBus* bus = owned.get();
        const uint64_t mouseId = bus->Plug(mouse);
        mouse->vanish = [bus, mouseId] { bus->Unplug(mouseId); };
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

        // A connection, tried again as the rescan would after a failed start.
        int rc = 0;
        for (int attempt = 0; attempt < 3 && rc != 1; ++attempt) {
            rc = device.PollConnection();
            testsupport::Drain(8);
        }
        if (rc == 1 && device.settingsLoaded == 0)
            std::abort();
        if (device.activeProfile < 0 || device.activeProfile >= core::kK8ProfileCount)
            std::abort();

        // The rest of the tape as reports the mouse sends by itself: selector byte, then
        // the report (id 4 of the right length unless the selector says otherwise).
        while (!tape.bytes.empty()) {
            const uint8_t s = tape.Next();
            const uint8_t id =
                (s & 0x80) != 0 ? static_cast<uint8_t>(s & 0x7F) : core::K8CommandReportId;
            const std::size_t length = (s & 0x40) != 0 ? (s & 0x3F) : core::K8CommandReportLength;
            mouse->EmitFromTape(id, length);
            testsupport::Drain(8);
        }

        if ((flags & kWriteAtEnd) != 0 && device.IsConnected() && device.settingsLoaded) {
            device.WriteDevice(true, true);
            // The tape is spent, so every transfer went through: the mouse holds the profile.
            const core::ProfileImage& shown = device.Profile(device.shownProfile);
            const auto wantSettings = shown.settings.Encode();
            const auto wantKeys = core::EncodeKeyArea(shown.keyArea);
            const auto& held = mouse->Memory();
            if (!std::equal(wantSettings.begin(), wantSettings.end(),
                            held.begin() + core::K8SettingsAddress) ||
                !std::equal(wantKeys.begin(), wantKeys.end(),
                            held.begin() + core::K8KeyAreaAddress) ||
                !SettingsBlock::ChecksumOk(std::span<const uint8_t, SettingsBlock::kSize>(
                    held.data() + core::K8SettingsAddress, SettingsBlock::kSize)))
                std::abort();
        }
        device.PreviewTimer()->stop();
        device.LedTimer()->stop();
        SetHidController(nullptr);

        // Every profile file the object saved reads back as a profile.
        for (int n = 0; n < core::kK8ProfileCount; ++n) {
            const auto path = device.ProfileFilePath(n);
            std::error_code ec;
            if (!std::filesystem::exists(path, ec))
                continue;
            const auto bytes = plat::ReadWholeFile(path, core::ProfileImage::kSize + 1);
            if (!bytes || !core::ProfileImage::FromFileBytes(*bytes))
                std::abort();
        }
    }
    return 0;
}
