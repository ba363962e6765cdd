/*
 * Answers the file operations of a uinput client and keeps a record of what it declared and sent.
 * Each open file is mapped to an index in one list of devices, and Current() turns the file handle
 * into the record that a write or ioctl works on. A record goes from set up to created to
 * destroyed, and those flags decide which calls are accepted. Destroyed records stay in the list,
 * so a test can look at them after the client has gone.
 */
#include "tests/kernel_nodes/uinput_node.h"

#include <linux/uinput.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

namespace kernelnodes {

namespace {

// The largest bit each UI_SET_*BIT takes, by the kind it records under.
int MaxBit(int kind) {
    switch (kind) {
        case 0:
            return EV_MAX;
        case EV_KEY:
            return KEY_MAX;
        case EV_REL:
            return REL_MAX;
        case EV_ABS:
            return ABS_MAX;
        case EV_MSC:
            return MSC_MAX;
        case EV_LED:
            return LED_MAX;
        case EV_SND:
            return SND_MAX;
        case EV_FF:
            return FF_MAX;
        case EV_SW:
            return SW_MAX;
        // UI_SET_PROPBIT's kind is the one that ends up here.
        default:
            return INPUT_PROP_MAX;
    }
}

}  // namespace

// Appending may move the whole list, so the reference returned is good just until the next call
// that adds a device. This is also why the map holds indexes and not pointers.
UinputDevice& UinputNode::Current(uint64_t fh) {
    auto it = current_.find(fh);
    if (it == current_.end() || devices_[it->second].destroyed) {
        devices_.emplace_back();
        current_[fh] = devices_.size() - 1;
        return devices_.back();
    }
    return devices_[it->second];
}

int UinputNode::Open(uint64_t fh, int) {
    // Makes the record at once, so the list follows the order of opening and also holds files that
    // never set anything up.
    Current(fh);
    return 0;
}

void UinputNode::Release(uint64_t fh) {
    auto it = current_.find(fh);
    if (it == current_.end())
        return;
    UinputDevice& d = devices_[it->second];
    // A device that was set up but not created keeps both flags false, which tells it apart from
    // one that existed and was closed.
    if (d.created)
        d.destroyed = true;
    current_.erase(it);
}

void UinputNode::Read(fuse_req_t req, uint64_t, std::size_t, int) {
    // Force-feedback requests are the only thing uinput reads; none come here.
    fuse_reply_err(req, EAGAIN);
}

void UinputNode::Write(fuse_req_t req, uint64_t fh, const uint8_t* data, std::size_t size) {
    UinputDevice& d = Current(fh);
    // What a write means depends on the state: before creation it is the older setup structure,
    // afterwards it is events. After a destroy, Current() has already given a fresh record, so an
    // event written then is refused for its size.
    if (!d.created) {
        if (size != sizeof(uinput_user_dev)) {
            fuse_reply_err(req, EINVAL);
            return;
        }
        uinput_user_dev legacy{};
        std::memcpy(&legacy, data, sizeof legacy);
        // The length is bounded by the array, so a name that fills it without a terminator is not
        // read past its end.
        d.name.assign(legacy.name, strnlen(legacy.name, sizeof legacy.name));
        d.id = legacy.id;
        d.setUp = true;
        fuse_reply_write(req, size);
        return;
    }
    if (size < sizeof(input_event)) {
        fuse_reply_err(req, EINVAL);
        return;
    }
    // With 24-byte events, a write of 60 bytes records two events and answers 48; the 12 bytes
    // left over are not taken.
    const std::size_t whole = size / sizeof(input_event);
    for (std::size_t i = 0; i < whole; ++i) {
        input_event e{};
        std::memcpy(&e, data + i * sizeof e, sizeof e);
        d.events.push_back({e.type, e.code, e.value});
    }
    fuse_reply_write(req, whole * sizeof(input_event));
}

void UinputNode::Ioctl(fuse_req_t req, uint64_t fh, unsigned cmd, const void* in,
                       std::size_t inSize, std::size_t) {
    if (_IOC_TYPE(cmd) != UINPUT_IOCTL_BASE) {
        fuse_reply_err(req, ENOTTY);
        return;
    }
    // Fetched before the command is looked at, so a second UI_DEV_DESTROY in a row finds a new,
    // uncreated record and gets ENODEV.
    UinputDevice& d = Current(fh);
    // Results here are zero or a negative errno, while fuse_reply_err wants the errno positive.
    const auto reply = [&](int result) {
        if (result < 0)
            fuse_reply_err(req, -result);
        else
            fuse_reply_ioctl(req, result, nullptr, 0);
    };
    int bitKind = -1;
    switch (cmd) {
        case UI_DEV_CREATE:
            if (d.created || !d.setUp) {
                reply(-EINVAL);
                return;
            }
            d.created = true;
            reply(0);
            return;
        case UI_DEV_DESTROY:
            if (!d.created) {
                reply(-ENODEV);
                return;
            }
            d.destroyed = true;
            reply(0);
            return;
        case UI_DEV_SETUP:
            if (d.created || inSize != sizeof(uinput_setup)) {
                reply(-EINVAL);
                return;
            }
            {
                uinput_setup s{};
                std::memcpy(&s, in, sizeof s);
                d.name.assign(s.name, strnlen(s.name, sizeof s.name));
                d.id = s.id;
                d.setUp = true;
            }
            reply(0);
            return;
        case UI_GET_VERSION: {
            const unsigned version = UINPUT_VERSION;
            fuse_reply_ioctl(req, 0, &version, sizeof version);
            return;
        }
        case UI_SET_PHYS:
            reply(d.created ? -EINVAL : 0);
            return;
        case UI_SET_EVBIT:
            bitKind = 0;
            break;
        case UI_SET_KEYBIT:
            bitKind = EV_KEY;
            break;
        case UI_SET_RELBIT:
            bitKind = EV_REL;
            break;
        case UI_SET_ABSBIT:
            bitKind = EV_ABS;
            break;
        case UI_SET_MSCBIT:
            bitKind = EV_MSC;
            break;
        case UI_SET_LEDBIT:
            bitKind = EV_LED;
            break;
        case UI_SET_SNDBIT:
            bitKind = EV_SND;
            break;
        case UI_SET_FFBIT:
            bitKind = EV_FF;
            break;
        case UI_SET_SWBIT:
            bitKind = EV_SW;
            break;
        case UI_SET_PROPBIT:
            // This kind is 32, one above the highest event type (31), so property bits cannot mix
            // with another kind's set.
            bitKind = kPropBits;
            break;
        default:
            break;
    }
    if (bitKind < 0) {
        fuse_reply_err(req, ENOTTY);
        return;
    }
    int bit = 0;
    // The size is that of the int copied from the caller's address, so the bit arrives by value in
    // the input buffer.
    if (inSize != sizeof bit || d.created) {
        reply(-EINVAL);
        return;
    }
    std::memcpy(&bit, in, sizeof bit);
    // The maximum itself is allowed: key 767 (KEY_MAX) is accepted and 768 refused.
    if (bit < 0 || bit > MaxBit(bitKind)) {
        reply(-EINVAL);
        return;
    }
    d.bits[bitKind].insert(bit);
    reply(0);
}

void UinputNode::Poll(fuse_req_t req, uint64_t, fuse_pollhandle* ph) {
    // The node is reported as writable at once and does not notify later, so the handle is
    // released here instead of being kept.
    if (ph != nullptr)
        fuse_pollhandle_destroy(ph);
    fuse_reply_poll(req, POLLOUT | POLLWRNORM);
}

}  // namespace kernelnodes
