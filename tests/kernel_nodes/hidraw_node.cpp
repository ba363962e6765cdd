/*
 * Answers hidraw file calls from a simulated device model, with the kernel's kind of results and
 * errno values. Input reports flow outward: Input copies each into the queues of the open files,
 * satisfies a blocked read and wakes pollers. Output and feature reports flow inward through
 * RunTransfer, where the gate may answer in the model's place and the done hook sees the result.
 * Once Gone has cleared exists_, queued reports can still be read, while new opens, writes and
 * ioctls fail with ENODEV. A FUSE request takes exactly one reply, so pendingRead is cleared
 * whenever its request is answered and the file lives on.
 */
#include "tests/kernel_nodes/hidraw_node.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kernelnodes {

namespace {

constexpr std::size_t kQueueLength = 64;   // reports each open file keeps
constexpr std::size_t kMaxBuffer = 16384;  // the kernel's HID_MAX_BUFFER_SIZE
constexpr unsigned kIocNumberMask = 0xFF;

unsigned Number(unsigned cmd) {
    return _IOC_NR(cmd) & kIocNumberMask;
}

}  // namespace

HidrawNode::HidrawNode(HidrawIdentity identity, std::shared_ptr<sim::DeviceModel> model, Gate gate,
                       Done done)
    : identity_(std::move(identity)),
      model_(std::move(model)),
      gate_(std::move(gate)),
      done_(std::move(done)) {
    // Transfer lengths are checked against the model's own descriptor, while the descriptor ioctls
    // answer from identity_, so the two may differ.
    const auto parsed = core::ParseHidDescriptor(model_->Identity().reportDescriptor);
    if (parsed.ok)
        descriptor_ = parsed.info;
}

HidrawNode::~HidrawNode() {
    for (auto& [fh, f] : files_) {
        if (f.poll != nullptr)
            fuse_pollhandle_destroy(f.poll);
        // An unanswered request would leave the program blocked in read().
        if (f.pendingRead != nullptr)
            fuse_reply_err(f.pendingRead, EIO);
    }
}

// Length as hidraw counts it: the data bits rounded up to bytes, plus one leading byte for the
// report id, which is present (as 0) even when the device uses no ids. 12 bits give (12 + 7) / 8 +
// 1 = 3. Returns 0 when the descriptor has no such report.
std::size_t HidrawNode::ReportLength(core::HidReportType type, uint8_t id) const {
    const core::HidReportInfo* r = descriptor_.Find(type, descriptor_.usesReportIds ? id : 0);
    return r != nullptr ? (r->bits + 7) / 8 + 1 : 0;
}

// A poll handle serves for one wakeup. The kernel then polls again, and that call brings a new
// handle if the program is still waiting.
void HidrawNode::Notify(OpenFile& f) {
    if (f.poll != nullptr) {
        fuse_lowlevel_notify_poll(f.poll);
        fuse_pollhandle_destroy(f.poll);
        f.poll = nullptr;
    }
}

// Completes a stored read if it can be completed now, and otherwise leaves it stored. The queue is
// tried before exists_, so reports that arrived before the device went away are delivered ahead of
// EIO.
void HidrawNode::AnswerPendingRead(OpenFile& f) {
    if (f.pendingRead == nullptr)
        return;
    fuse_req_t req = f.pendingRead;
    if (!f.queue.empty()) {
        f.pendingRead = nullptr;
        const std::vector<uint8_t> r = std::move(f.queue.front());
        f.queue.pop_front();
        // A short buffer gets the start of the report and the rest is lost, since the report has
        // already left the queue: one read never returns part of an earlier report.
        fuse_reply_buf(req, reinterpret_cast<const char*>(r.data()),
                       std::min(r.size(), f.pendingSize));
    } else if (!exists_) {
        f.pendingRead = nullptr;
        fuse_reply_err(req, EIO);
    }
}

void HidrawNode::Input(const std::vector<uint8_t>& report) {
    if (!exists_)
        return;
    for (auto& [fh, f] : files_) {
        // A full queue drops the new report and keeps the older 64. A blocked read implies an
        // empty queue, so its report always fits and is taken out again by the next call.
        if (f.queue.size() < kQueueLength)
            f.queue.push_back(report);
        AnswerPendingRead(f);
        Notify(f);
    }
}

void HidrawNode::Gone() {
    if (!exists_)
        return;
    // Must be cleared before the loop: AnswerPendingRead fails an empty-handed read only when the
    // node no longer exists, and a woken poller must see POLLHUP.
    exists_ = false;
    for (auto& [fh, f] : files_) {
        AnswerPendingRead(f);
        Notify(f);
    }
}

int HidrawNode::Open(uint64_t fh, int) {
    if (!exists_)
        return -ENODEV;
    // The queue starts empty, so a program sees only reports sent after its open. The open flags
    // are not stored, because Read receives them with each call.
    files_[fh] = OpenFile{};
    return 0;
}

void HidrawNode::Release(uint64_t fh) {
    auto it = files_.find(fh);
    if (it == files_.end())
        return;
    if (it->second.poll != nullptr)
        fuse_pollhandle_destroy(it->second.poll);
    if (it->second.pendingRead != nullptr)
        fuse_reply_err(it->second.pendingRead, EIO);
    files_.erase(it);
}

// Called by libfuse when a signal interrupts the blocked program. If the read has been answered in
// the meantime no file holds the request any more, and nothing is sent.
void HidrawNode::Interrupted(fuse_req_t req, void* data) {
    auto* self = static_cast<HidrawNode*>(data);
    for (auto& [fh, f] : self->files_) {
        if (f.pendingRead == req) {
            f.pendingRead = nullptr;
            fuse_reply_err(req, EINTR);
            return;
        }
    }
}

void HidrawNode::Read(fuse_req_t req, uint64_t fh, std::size_t size, int flags) {
    ++reads_;
    auto it = files_.find(fh);
    if (it == files_.end()) {
        fuse_reply_err(req, EBADF);
        return;
    }
    OpenFile& f = it->second;
    // Only one blocked read can be stored per open file; a second one is refused rather than
    // overwriting the first, which would then never be answered.
    if (f.pendingRead != nullptr) {
        fuse_reply_err(req, EBUSY);
        return;
    }
    if (!f.queue.empty() || !exists_) {
        // Stored even though it can be answered at once, so that AnswerPendingRead makes the
        // choice between report and EIO for both kinds of read.
        f.pendingRead = req;
        f.pendingSize = size;
        AnswerPendingRead(f);
        return;
    }
    if (flags & O_NONBLOCK) {
        fuse_reply_err(req, EAGAIN);
        return;
    }
    f.pendingRead = req;
    f.pendingSize = size;
    // Comes after pendingRead is set, because libfuse calls the function right here if the
    // interrupt has already happened, and Interrupted finds the request by that field.
    fuse_req_interrupt_func(req, &HidrawNode::Interrupted, this);
}

// A value from the gate, error or byte count, becomes the result and the model is never asked.
// Both paths report to done_, so simulated failures are seen there as well.
int HidrawNode::RunTransfer(Transfer& t, const std::function<int()>& model) {
    if (gate_) {
        if (const std::optional<int> r = gate_(t)) {
            t.result = *r;
            if (done_)
                done_(t);
            return t.result;
        }
    }
    // The model may unplug the node from inside its transfer (a vanish fault).
    auto keep = model_;
    // exists_ is read again because the gate ran after the caller's check and may have taken the
    // node away.
    t.result = exists_ ? model() : -ENODEV;
    if (done_)
        done_(t);
    return t.result;
}

void HidrawNode::Write(fuse_req_t req, uint64_t, const uint8_t* data, std::size_t size) {
    if (!exists_) {
        fuse_reply_err(req, ENODEV);
        return;
    }
    if (size > kMaxBuffer || size < 2) {
        fuse_reply_err(req, EINVAL);
        return;
    }
    Transfer t;
    t.kind = 'W';
    t.node = identity_.number;
    t.size = size;
    t.bytes.assign(data, data + size);
    const std::size_t want = ReportLength(core::HidReportType::Output, data[0]);
    const int r = RunTransfer(t, [&] {
        // Checked inside the transfer, so a report of the wrong length still passes the gate and
        // reaches done_. An unknown id has length 0 and cannot match, as size is at least 2 here.
        if (want != size)
            return -EPIPE;
        return model_->WriteOutput(t.bytes);
    });
    if (r < 0)
        fuse_reply_err(req, -r);
    else
        fuse_reply_write(req, static_cast<std::size_t>(r));
}

void HidrawNode::FeatureIoctl(fuse_req_t req, bool set, const uint8_t* in, std::size_t size) {
    if (size > kMaxBuffer || size < 2) {
        fuse_reply_err(req, EINVAL);
        return;
    }
    Transfer t;
    t.kind = set ? 'S' : 'G';
    t.node = identity_.number;
    t.size = size;
    std::vector<uint8_t> buffer(in, in + size);
    const std::size_t want = ReportLength(core::HidReportType::Feature, buffer[0]);
    if (set) {
        t.bytes = buffer;
    } else {
        // A get has only its report id to show the gate; the answer's bytes replace it once the
        // model has replied.
        t.bytes = {buffer[0]};
    }
    const int r = RunTransfer(t, [&] {
        if (want == 0 || (set && want != size))
            return -EPIPE;
        if (set)
            return model_->SetFeature(buffer);
        // The device answers with its whole report; the kernel keeps what fits.
        std::vector<uint8_t> answer(std::max(want, size), 0);
        answer[0] = buffer[0];
        const int got = model_->GetFeature(answer);
        if (got < 0)
            return got;
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(got), size);
        std::copy_n(answer.begin(), n, buffer.begin());
        t.bytes.assign(answer.begin(), answer.begin() + n);
        return static_cast<int>(n);
    });
    if (r < 0) {
        fuse_reply_err(req, -r);
        return;
    }
    // The whole buffer goes back because the ioctl number fixes the output size. Bytes beyond the
    // answer keep what the caller sent, and r tells how many count.
    fuse_reply_ioctl(req, r, buffer.data(), size);
}

void HidrawNode::Ioctl(fuse_req_t req, uint64_t, unsigned cmd, const void* in, std::size_t inSize,
                       std::size_t outSize) {
    if (!exists_) {
        fuse_reply_err(req, ENODEV);
        return;
    }
    if (_IOC_TYPE(cmd) != 'H') {
        fuse_reply_err(req, ENOTTY);
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(in);
    const std::size_t size = _IOC_SIZE(cmd);
    // Returns the string with its terminator, cut to the caller's size: "abc" gives 4 in a
    // 256-byte buffer, but 2 and an unterminated "ab" in a 2-byte one.
    const auto text = [&](const std::string& s) {
        std::vector<char> out(size, 0);
        const std::size_t n = std::min(s.size() + 1, size);
        std::memcpy(out.data(), s.c_str(), n);
        fuse_reply_ioctl(req, static_cast<int>(n), out.data(), size);
    };
    // Requests of fixed size must match the whole command, so a wrong size or direction falls
    // through to ENOTTY. Those with a caller-chosen length are matched by number and direction
    // alone.
    switch (Number(cmd)) {
        case _IOC_NR(HIDIOCGRDESCSIZE):
            if (cmd != HIDIOCGRDESCSIZE)
                break;
            {
                const int n = static_cast<int>(identity_.descriptor.size());
                fuse_reply_ioctl(req, 0, &n, sizeof n);
            }
            return;
        case _IOC_NR(HIDIOCGRDESC):
            if (cmd != HIDIOCGRDESC)
                break;
            {
                hidraw_report_descriptor d{};
                d.size = static_cast<uint32_t>(
                    std::min(identity_.descriptor.size(), std::size_t{HID_MAX_DESCRIPTOR_SIZE}));
                std::copy_n(identity_.descriptor.begin(), d.size, d.value);
                fuse_reply_ioctl(req, 0, &d, sizeof d);
            }
            return;
        case _IOC_NR(HIDIOCGRAWINFO):
            if (cmd != HIDIOCGRAWINFO)
                break;
            {
                hidraw_devinfo info{};
                info.bustype = identity_.bus;
                // The kernel structure has signed fields; the bits are kept, so 0x8000 reads as
                // -32768 until the program casts it back.
                info.vendor = static_cast<int16_t>(identity_.vendorId);
                info.product = static_cast<int16_t>(identity_.productId);
                fuse_reply_ioctl(req, 0, &info, sizeof info);
            }
            return;
        case _IOC_NR(HIDIOCGRAWNAME(0)):
            if (_IOC_DIR(cmd) != _IOC_READ)
                break;
            text(identity_.name);
            return;
        case _IOC_NR(HIDIOCGRAWPHYS(0)):
            if (_IOC_DIR(cmd) != _IOC_READ)
                break;
            text(identity_.phys);
            return;
        case _IOC_NR(HIDIOCGRAWUNIQ(0)):
            if (_IOC_DIR(cmd) != _IOC_READ)
                break;
            text(identity_.uniq);
            return;
        case _IOC_NR(HIDIOCSFEATURE(0)):
        case _IOC_NR(HIDIOCGFEATURE(0)):
            if (_IOC_DIR(cmd) != (_IOC_READ | _IOC_WRITE) || inSize != size || outSize != size)
                break;
            FeatureIoctl(req, Number(cmd) == _IOC_NR(HIDIOCSFEATURE(0)), bytes, size);
            return;
        default:
            break;
    }
    fuse_reply_err(req, ENOTTY);
}

void HidrawNode::Poll(fuse_req_t req, uint64_t fh, fuse_pollhandle* ph) {
    auto it = files_.find(fh);
    if (it == files_.end()) {
        if (ph != nullptr)
            fuse_pollhandle_destroy(ph);
        fuse_reply_err(req, EBADF);
        return;
    }
    OpenFile& f = it->second;
    if (ph != nullptr) {
        // A newer handle replaces the stored one, which would leak if it were not destroyed.
        if (f.poll != nullptr)
            fuse_pollhandle_destroy(f.poll);
        f.poll = ph;
    }
    // Writing never has to wait, so these are set even on a dead node; POLLERR and POLLHUP are
    // what tell it apart. POLLIN stays while reports remain queued.
    unsigned events = POLLOUT | POLLWRNORM;
    if (!f.queue.empty())
        events |= POLLIN | POLLRDNORM;
    if (!exists_)
        events |= POLLERR | POLLHUP;
    fuse_reply_poll(req, events);
}

}  // namespace kernelnodes
