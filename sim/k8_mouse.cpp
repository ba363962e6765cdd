// The mouse's configuration interface: commands on report 4, the memory interface on
// feature reports 64/65/66, preview (32), LED colours (19) and the loader (5, 6).
#include <cerrno>

#include "core/byte_order.h"
#include "core/k8_ids.h"
#include "sim/k8_state.h"

namespace sim {

namespace {

// Turns HID transfers into changes of the shared K8State. The model itself holds little more than
// its identity, so what is written here stays when the host moves to the receiver.
class K8Mouse final : public DeviceModel {
public:
    explicit K8Mouse(std::shared_ptr<K8State> state) : s_(std::move(state)) {
        identity_.vendorId = core::MouseVendorId;
        identity_.productId = core::K8MouseProductId;
        identity_.versionNumber = s_->options.firmwareVersion;
        identity_.productName = core::K8MouseName;
        identity_.reportDescriptor = K8MouseReportDescriptor();
        // The state gets a raw pointer and a callback that captures this. It can outlive the
        // model, because the receiver shares it, so the destructor has to clear both.
        s_->mouseModel = this;
        s_->emitMouse = [this](std::vector<uint8_t> r) { EmitInput(std::move(r)); };
    }
    ~K8Mouse() override {
        s_->mouseModel = nullptr;
        s_->emitMouse = nullptr;
    }

    const DeviceIdentity& Identity() const override {
        // Address and version can change while the model lives, so they are copied from the state
        // at each call; that is why identity_ is mutable. The returned reference sees later
        // refreshes too.
        identity_.busAddress = s_->mouseBusAddress;
        identity_.versionNumber = s_->options.firmwareVersion;  // changes with an update
        return identity_;
    }

    int WriteOutput(std::span<const uint8_t> report) override {
        // This step runs before the report is checked, so even a malformed report meets the
        // presence test, the latency and the faults.
        if (int rc = s_->BeginMouseTransfer(); rc < 0)
            return rc;
        if (report.size() < 2 || report[0] != core::K8CommandReportId)
            return -EPIPE;
        const uint8_t command = report[1];
        if (command == core::K8CommandStatus) {
            s_->Answer(s_->StatusReport());
        } else {
            // Memory writes change only the memory in RAM; the end of a write run is the point
            // where the result is handed to the host for keeping.
            if (command == core::K8CommandWriteEnd)
                s_->KeepMemory();
            std::vector<uint8_t> echo(core::K8CommandReportLength, 0);
            echo[0] = core::K8CommandReportId;
            echo[1] = command;
            s_->Answer(std::move(echo));
        }
        return static_cast<int>(report.size());
    }

    // A read takes several transfers: the request here fills readData, the host polls the ready
    // report, then GetFeature on the data report returns the bytes. Checks come before changes, so
    // a refused memory request leaves memory and readData alone.
    int SetFeature(std::span<const uint8_t> report) override {
        if (int rc = s_->BeginMouseTransfer(); rc < 0)
            return rc;
        if (report.empty())
            return -EINVAL;
        const auto data = report.subspan(1);
        switch (report[0]) {
            case core::K8ReadRequestReportId: {
                if (data.size() < 4)
                    return -EPIPE;
                const uint16_t address = core::GetU16LE(data.data());
                const uint16_t count = core::GetU16LE(data.data() + 2);
                if (!RangeOk(address, count))
                    return -EPIPE;
                // Clearing first keeps bytes of an earlier, longer read from showing behind a
                // short one. The answer repeats the address and count ahead of the data, so the
                // data starts at 4.
                s_->readData.fill(0);
                std::copy_n(data.begin(), 4, s_->readData.begin());
                std::copy_n(s_->memory.begin() + address, count, s_->readData.begin() + 4);
                StartRequest();
                break;
            }
            case core::K8MemoryDataReportId: {
                if (data.size() < 4)
                    return -EPIPE;
                const uint16_t address = core::GetU16LE(data.data());
                const uint16_t count = core::GetU16LE(data.data() + 2);
                // The report may be longer than needed but not shorter: a count of 8 needs 12
                // bytes after the report id.
                if (!RangeOk(address, count) || data.size() < 4u + count)
                    return -EPIPE;
                // This comes after the range check, so a malformed write does not use up one of
                // the counted failures.
                if (s_->faults.failWrites > 0) {
                    --s_->faults.failWrites;
                    return -EPIPE;
                }
                std::copy_n(data.begin() + 4, count, s_->memory.begin() + address);
                StartRequest();
                break;
            }
            case core::K8PreviewReportId: {
                if (data.size() < 48)
                    return -EPIPE;
                // Both closing bytes must be 0x32 for the block to be shown. Any other ending
                // stops the preview, and ShownSettings falls back to the stored block.
                if (data[46] == 0x32 && data[47] == 0x32) {
                    s_->previewActive = true;
                    std::copy_n(data.begin(), 48, s_->previewBlock.begin());
                } else {
                    s_->previewActive = false;
                }
                break;
            }
            case core::K8LoaderReportId:
                // The loader gets the whole report, id included, because its offsets and checksum
                // count from byte 0.
                return s_->LoaderSet(report);
            case core::K8LoaderUnlockReportId:
                return s_->LoaderUnlock(report);
            default:
                return -EPIPE;
        }
        return static_cast<int>(report.size());
    }

    int GetFeature(std::span<uint8_t> report) override {
        if (int rc = s_->BeginMouseTransfer(); rc < 0)
            return rc;
        if (report.empty())
            return -EINVAL;
        switch (report[0]) {
            case core::K8ReadyReportId: {
                if (report.size() < 2)
                    return -EINVAL;
                bool ready = true;
                // With notReadyPolls at 2, the first two polls after a request read 0 and the
                // third reads 1.
                if (s_->readyPollsLeft > 0) {
                    --s_->readyPollsLeft;
                    ready = false;
                }
                report[1] = ready ? 1 : 0;
                return 2;
            }
            case core::K8MemoryDataReportId:
                // Holds the last read request's data; a memory write does not refresh it.
                return Give(report, s_->readData);
            case core::K8LedColorsReportId:
                return Give(report, s_->LedColors(std::chrono::steady_clock::now()));
            case core::K8LoaderReportId:
                return s_->LoaderGet(report);
            default:
                return -EPIPE;
        }
    }

    void Tick(uint32_t) override { s_->Tick(); }
    uint32_t TickIntervalMs() const override { return s_->NextTickMs(); }

    // Every line is the mouse's except the battery, which a paired receiver takes.
    bool Control(std::string_view line, std::string& reply) override {
        // False tells the caller that the line was not taken here, so it can be offered to the
        // receiver.
        if (s_->receiverModel && line.substr(0, 7) == "battery")
            return false;
        return s_->Control(line, reply);
    }

private:
    // The sum is made in size_t, since 16 bits would wrap: address 0xFFFF with count 1 ends at
    // 65536 and passes, with count 2 it fails.
    static bool RangeOk(uint16_t address, uint16_t count) {
        return count >= 1 && count <= core::K8MemoryTransferMax &&
               std::size_t{address} + count <= K8State::kMemorySize;
    }

    // Arms the ready flag anew after each accepted memory read or write.
    void StartRequest() { s_->readyPollsLeft = s_->faults.notReadyPolls; }

    // A feature answer: the report id, then the data, cut to the caller's buffer.
    template <typename Bytes>
    static int Give(std::span<uint8_t> report, const Bytes& data) {
        // The subtraction cannot wrap, because GetFeature has refused an empty buffer. For the 30
        // colour bytes, a 64-byte buffer returns 31 and a 16-byte one returns 16.
        const std::size_t n = std::min(report.size() - 1, std::size(data));
        std::copy_n(std::begin(data), n, report.begin() + 1);
        return static_cast<int>(n + 1);
    }

    std::shared_ptr<K8State> s_;
    mutable DeviceIdentity identity_;

public:
    K8State& State() const { return *s_; }
};

// Offers no configuration transfers; it passes on input reports, ticks the shared state and takes
// the battery line.
class K8Receiver final : public DeviceModel {
public:
    explicit K8Receiver(std::shared_ptr<K8State> state) : s_(std::move(state)) {
        identity_.vendorId = core::MouseVendorId;
        identity_.productId = core::K8ReceiverProductId;
        identity_.versionNumber = 0x0100;
        identity_.busAddress = 0x00010004;
        identity_.productName = core::K8ReceiverName;
        identity_.reportDescriptor = K8ReceiverReportDescriptor();
        s_->receiverModel = this;
        s_->emitReceiver = [this](std::vector<uint8_t> r) { EmitInput(std::move(r)); };
    }
    ~K8Receiver() override {
        s_->receiverModel = nullptr;
        s_->emitReceiver = nullptr;
    }

    const DeviceIdentity& Identity() const override { return identity_; }
    int WriteOutput(std::span<const uint8_t>) override { return Refuse(); }
    int SetFeature(std::span<const uint8_t>) override { return Refuse(); }
    int GetFeature(std::span<uint8_t>) override { return Refuse(); }
    // Both models tick the same state, so a host that serves just one of them still drives it.
    void Tick(uint32_t) override { s_->Tick(); }
    uint32_t TickIntervalMs() const override { return s_->NextTickMs(); }

    // The receiver takes the battery line; everything else is the mouse's. A receiver
    // made on its own (no mouse model) answers the mouse's lines too.
    bool Control(std::string_view line, std::string& reply) override {
        if (s_->mouseModel && line.substr(0, 7) != "battery")
            return false;
        return s_->Control(line, reply);
    }

private:
    // A receiver on the bus rejects the request; an absent one reports that the device is gone.
    int Refuse() const { return s_->receiverPresent ? -EPIPE : -ENODEV; }

    std::shared_ptr<K8State> s_;
    DeviceIdentity identity_;

public:
    K8State& State() const { return *s_; }
};

}  // namespace

// The state must exist before the models, which register themselves in it. Members are built in
// the order the class declares them, and state_ is declared first.
K8System::K8System(K8Options options)
    : state_(std::make_shared<K8State>(std::move(options))),
      mouse_(std::make_shared<K8Mouse>(state_)),
      receiver_(std::make_shared<K8Receiver>(state_)) {}

K8System::~K8System() = default;

void K8System::SetPresenceListener(PresenceListener listener) {
    state_->presenceListener = std::move(listener);
}
bool K8System::MousePresent() const {
    return state_->mousePresent;
}
bool K8System::ReceiverPresent() const {
    return state_->receiverPresent;
}
// Goes straight to the state, past the models' split of the battery line.
bool K8System::Control(std::string_view line, std::string& reply) {
    return state_->Control(line, reply);
}
std::vector<uint8_t> K8System::Memory() const {
    return state_->memory;
}
uint64_t K8System::TransferCount() const {
    return state_->transfers;
}

K8Models MakeK8Models(K8Options options) {
    // The two models share ownership, so the state lives until the last one is destroyed, and its
    // destructor then hands over unsaved memory.
    auto state = std::make_shared<K8State>(std::move(options));
    return {std::make_unique<K8Mouse>(state), std::make_unique<K8Receiver>(state)};
}

// The handler is stored in the shared state, with separate slots for mouse and receiver. An empty
// function clears the slot and still returns true.
bool SetPresenceHandler(DeviceModel& model, std::function<void(bool present)> changed) {
    if (auto* m = dynamic_cast<K8Mouse*>(&model)) {
        m->State().mousePresenceHandler = std::move(changed);
        return true;
    }
    if (auto* r = dynamic_cast<K8Receiver*>(&model)) {
        r->State().receiverPresenceHandler = std::move(changed);
        return true;
    }
    return false;
}

bool IsPresent(const DeviceModel& model) {
    if (auto* m = dynamic_cast<const K8Mouse*>(&model))
        return m->State().mousePresent;
    if (auto* r = dynamic_cast<const K8Receiver*>(&model))
        return r->State().receiverPresent;
    return true;
}

}  // namespace sim
