#pragma once
// A /dev/uinput that records instead of making a device: each open file's device as the
// client declares it (UI_SET_*BIT, UI_DEV_SETUP or the older uinput_user_dev write,
// UI_DEV_CREATE, UI_DEV_DESTROY) and every input_event written while it exists. The
// checks are the kernel's: bits only before UI_DEV_CREATE, create only after a setup,
// events only while created and only whole input_event records. UI_SET_PHYS passes a
// pointer the file system cannot follow: it is accepted and its text is not recorded.
#include <linux/input.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/kernel_nodes/fuse_server.h"

namespace kernelnodes {

struct UinputEvent {
    uint16_t type = 0;
    uint16_t code = 0;
    int32_t value = 0;
    bool operator==(const UinputEvent&) const = default;
};

struct UinputDevice {
    // By bit kind: EV_KEY for UI_SET_KEYBIT, EV_REL, EV_ABS, EV_MSC, EV_LED, EV_SND,
    // EV_FF, EV_SW; 0 for UI_SET_EVBIT; INPUT_PROP_MAX + 1 for UI_SET_PROPBIT.
    std::map<int, std::set<int>> bits;
    bool setUp = false;
    std::string name;
    input_id id{};
    bool created = false;
    bool destroyed = false;           // UI_DEV_DESTROY, or the file was closed while created
    std::vector<UinputEvent> events;  // while created, in order

    bool HasBit(int kind, int bit) const {
        auto it = bits.find(kind);
        return it != bits.end() && it->second.contains(bit);
    }
};

class UinputNode final : public ServedFile {
public:
    static constexpr int kPropBits = INPUT_PROP_MAX + 1;

    // Every device made so far through this node, in the order the clients opened it.
    const std::vector<UinputDevice>& Devices() const { return devices_; }

    int Open(uint64_t fh, int flags) override;
    void Release(uint64_t fh) override;
    void Read(fuse_req_t req, uint64_t fh, std::size_t size, int flags) override;
    void Write(fuse_req_t req, uint64_t fh, const uint8_t* data, std::size_t size) override;
    void Ioctl(fuse_req_t req, uint64_t fh, unsigned cmd, const void* in, std::size_t inSize,
               std::size_t outSize) override;
    void Poll(fuse_req_t req, uint64_t fh, fuse_pollhandle* ph) override;

private:
    // The open file's current device (a new one after UI_DEV_DESTROY).
    UinputDevice& Current(uint64_t fh);

    std::vector<UinputDevice> devices_;
    std::map<uint64_t, std::size_t> current_;  // open file -> index in devices_
};

}  // namespace kernelnodes
