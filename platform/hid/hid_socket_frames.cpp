/*
 * Converts between the byte stream of the HID socket and its messages. A frame is a 4-byte
 * little-endian size, a type byte and a payload, the size counting type and payload. FrameSplitter
 * gathers received bytes in Append and hands out whole frames from Next; the Decode functions turn
 * payloads into values, or nothing when one is too short, and EncodeRequest builds frames to send.
 */
#include "platform/hid/hid_socket_frames.h"

#include <algorithm>

#include "core/byte_order.h"

namespace plat::hidsocket {

void FrameSplitter::Append(std::span<const uint8_t> bytes) {
    if (pos_ > 0 && pos_ == buffer_.size()) {
        buffer_.clear();
        pos_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// Gives one frame per call, so call it until it returns NeedMore. For 03 00 00 00 05 AA BB it
// gives type 5 and payload AA BB, and pos_ moves on by 7. An Error consumes nothing, so later
// calls repeat it.
FrameSplitter::Status FrameSplitter::Next(uint8_t& type, std::vector<uint8_t>& payload) {
    const std::size_t available = buffer_.size() - pos_;
    if (available < 4) {
        // Keep the buffer small: drop what has been consumed.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
        return Status::NeedMore;
    }
    const uint32_t size = core::GetU32LE(buffer_.data() + pos_);
    if (size < 1 || size > kMaxFrameSize)
        return Status::Error;
    if (available - 4 < size) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
        return Status::NeedMore;
    }
    const uint8_t* f = buffer_.data() + pos_ + 4;
    type = f[0];
    payload.assign(f + 1, f + size);
    pos_ += 4 + size;
    return Status::Frame;
}

std::optional<uint16_t> DecodeHello(std::span<const uint8_t> p) {
    if (p.size() < 2)
        return std::nullopt;
    return core::GetU16LE(p.data());
}

// The name length sits at byte 14 and the name at 16, followed by the descriptor's length and
// bytes. With a 5-byte name, the descriptor length is at 21 and the descriptor at 23. Each length
// is checked before anything behind it is read.
std::optional<Added> DecodeAdded(std::span<const uint8_t> p) {
    if (p.size() < 16)
        return std::nullopt;
    const std::size_t nameLength = core::GetU16LE(p.data() + 14);
    if (p.size() < 18 + nameLength)
        return std::nullopt;
    const std::size_t descriptorLength = core::GetU16LE(p.data() + 16 + nameLength);
    if (p.size() < 18 + nameLength + descriptorLength)
        return std::nullopt;
    Added a;
    a.handle = core::GetU32LE(p.data());
    a.vendorId = core::GetU16LE(p.data() + 4);
    a.productId = core::GetU16LE(p.data() + 6);
    a.versionNumber = core::GetU16LE(p.data() + 8);
    a.busAddress = core::GetU32LE(p.data() + 10);
    a.productName.assign(reinterpret_cast<const char*>(p.data() + 16), nameLength);
    const uint8_t* d = p.data() + 18 + nameLength;
    a.reportDescriptor.assign(d, d + descriptorLength);
    return a;
}

std::optional<uint32_t> DecodeRemoved(std::span<const uint8_t> p) {
    if (p.size() < 4)
        return std::nullopt;
    return core::GetU32LE(p.data());
}

std::optional<std::pair<uint32_t, std::vector<uint8_t>>> DecodeInput(std::span<const uint8_t> p) {
    if (p.size() < 4)
        return std::nullopt;
    return std::make_pair(core::GetU32LE(p.data()), std::vector<uint8_t>(p.begin() + 4, p.end()));
}

std::optional<Reply> DecodeReply(std::span<const uint8_t> p) {
    if (p.size() < 8)
        return std::nullopt;
    Reply r;
    r.seq = core::GetU32LE(p.data());
    r.result = core::GetI32LE(p.data() + 4);
    r.data.assign(p.begin() + 8, p.end());
    return r;
}

// A body of 3 bytes gives size 12 and a frame of 16 bytes, with the body from byte 13. A request
// too big for one frame gives an empty vector.
std::vector<uint8_t> EncodeRequest(uint8_t type, uint32_t seq, uint32_t handle,
                                   std::span<const uint8_t> body) {
    const std::size_t size = 1 + 8 + body.size();
    if (size > kMaxFrameSize)
        return {};
    std::vector<uint8_t> frame(4 + size);
    core::PutU32LE(frame.data(), static_cast<uint32_t>(size));
    frame[4] = type;
    core::PutU32LE(frame.data() + 5, seq);
    core::PutU32LE(frame.data() + 9, handle);
    std::copy(body.begin(), body.end(), frame.begin() + 13);
    return frame;
}

}  // namespace plat::hidsocket
