#pragma once
// A hidraw node as the kernel serves one for a USB HID interface, in front of a device
// model: the HIDIOC* ioctls, read() of input reports (64 queued per open file, newer
// ones dropped), write() of output reports and poll(). Feature and output reports must
// have the length the descriptor gives their id (the device stalls, -EPIPE, otherwise);
// a GET_FEATURE answer is cut to the caller's buffer. Once the node is gone, write and
// ioctls give -ENODEV, read gives -EIO when the queue is empty and poll POLLERR|POLLHUP.
// HIDIOCGRDESC cannot see the size the caller asks for (the ioctl only copies out), so
// it writes the whole descriptor and its size.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/hid_descriptor.h"
#include "sim/device_model.h"
#include "tests/kernel_nodes/fuse_server.h"

namespace kernelnodes {

// One transfer the node carried for a program.
struct Transfer {
    char kind = 0;               // 'W' write, 'S' HIDIOCSFEATURE, 'G' HIDIOCGFEATURE
    int node = -1;               // hidraw number
    std::size_t size = 0;        // bytes of the call (the ioctl's size for S and G)
    std::vector<uint8_t> bytes;  // W and S: what was sent; G: the answer given
    int result = 0;              // what the caller got: a byte count or a negative errno
    uint8_t ReportId() const { return bytes.empty() ? 0 : bytes[0]; }
};

struct HidrawIdentity {
    int number = 0;
    uint32_t bus = 3;  // BUS_USB
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string name;
    std::string phys;
    std::string uniq;
    std::vector<uint8_t> descriptor;  // what HIDIOCGRDESC gives
};

class HidrawNode final : public ServedFile {
public:
    // Asked before a transfer reaches the model: a negative errno fails it there. The
    // request's bytes are what the caller sent (the report id alone for a GET).
    using Gate = std::function<std::optional<int>(const Transfer& request)>;
    using Done = std::function<void(const Transfer& transfer)>;

    HidrawNode(HidrawIdentity identity, std::shared_ptr<sim::DeviceModel> model, Gate gate,
               Done done);
    ~HidrawNode() override;

    const HidrawIdentity& Identity() const { return identity_; }
    sim::DeviceModel* Model() const { return model_.get(); }
    bool Exists() const { return exists_; }
    // An input report as the device sends it (report id first).
    void Input(const std::vector<uint8_t>& report);
    // The device is unplugged: the node answers as a dead one from now on.
    void Gone();
    int OpenFiles() const { return static_cast<int>(files_.size()); }
    // read() calls so far, answered or not.
    int Reads() const { return reads_; }

    int Open(uint64_t fh, int flags) override;
    void Release(uint64_t fh) override;
    void Read(fuse_req_t req, uint64_t fh, std::size_t size, int flags) override;
    void Write(fuse_req_t req, uint64_t fh, const uint8_t* data, std::size_t size) override;
    void Ioctl(fuse_req_t req, uint64_t fh, unsigned cmd, const void* in, std::size_t inSize,
               std::size_t outSize) override;
    void Poll(fuse_req_t req, uint64_t fh, fuse_pollhandle* ph) override;

private:
    struct OpenFile {
        std::deque<std::vector<uint8_t>> queue;
        fuse_pollhandle* poll = nullptr;
        fuse_req_t pendingRead = nullptr;  // a blocking read waiting for a report
        std::size_t pendingSize = 0;
    };
    void Notify(OpenFile& f);
    void AnswerPendingRead(OpenFile& f);
    // The length the descriptor gives a report of this type and id (with the id byte), 0
    // when it has none.
    std::size_t ReportLength(core::HidReportType type, uint8_t id) const;
    int RunTransfer(Transfer& t, const std::function<int()>& model);
    void FeatureIoctl(fuse_req_t req, bool set, const uint8_t* in, std::size_t size);
    static void Interrupted(fuse_req_t req, void* data);

    HidrawIdentity identity_;
    std::shared_ptr<sim::DeviceModel> model_;
    core::HidDescriptorInfo descriptor_;
    Gate gate_;
    Done done_;
    bool exists_ = true;
    int reads_ = 0;
    std::map<uint64_t, OpenFile> files_;
};

}  // namespace kernelnodes
