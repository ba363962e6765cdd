/*
 * Translates between a byte stream and the messages of the HID socket. A frame is a 32-bit
 * little-endian size, a type byte and the payload, where the size counts the type and the payload
 * but not itself. Received bytes go into FrameSplitter::Append, and Next is called repeatedly
 * until it needs more; the payload then goes to the decoder for its type. Decoders check lengths
 * before reading and return nothing for a short payload, while bytes beyond a fixed layout are
 * tolerated. Encoders build complete frames, and those with variable content return an empty
 * vector when the frame would be too large.
 */
#include "core/hid_socket_frames.h"

#include <algorithm>

#include "core/byte_order.h"

namespace core::hidsocket {

// When everything has been consumed, the buffer is emptied first, which avoids moving old bytes
// around.
void FrameSplitter::Append(std::span<const uint8_t> bytes) {
    if (pos_ > 0 && pos_ == buffer_.size()) {
        buffer_.clear();
        pos_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// The outputs are set only when a frame is returned. After an error the position stays at the bad
// size field, and neither Append nor another Next gets past it, so the stream cannot be picked up
// again.
FrameSplitter::Status FrameSplitter::Next(uint8_t& type, std::vector<uint8_t>& payload) {
    const std::size_t available = buffer_.size() - pos_;
    if (available < 4) {
        // Keep the buffer small: drop what has been consumed.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
        return Status::NeedMore;
    }
    const uint32_t size = GetU32LE(buffer_.data() + pos_);
    // Checked before waiting for the rest, so an excessive size is refused at once rather than
    // buffered. The lower bound guarantees that the type byte exists.
    if (size < 1 || size > kMaxFrameSize)
        return Status::Error;
    // Subtracting from the available count, which is at least 4 here, avoids an overflow in 4 +
    // size.
    if (available - 4 < size) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
        return Status::NeedMore;
    }
    const uint8_t* f = buffer_.data() + pos_ + 4;
    type = f[0];
    payload.assign(f + 1, f + size);
    // Consumed frames are only stepped over; the bytes are erased once no complete frame is left,
    // so a batch of small frames does not shift the buffer each time.
    pos_ += 4 + size;
    return Status::Frame;
}

std::optional<uint16_t> DecodeHello(std::span<const uint8_t> p) {
    if (p.size() < 2)
        return std::nullopt;
    return GetU16LE(p.data());
}

// The fixed fields take 14 bytes, then come a 16-bit name length, the name, a 16-bit descriptor
// length and the descriptor. Each length is read only after the size check that covers it. With a
// name of 5 bytes, the descriptor length is at offset 21 and the descriptor at 23.
std::optional<Added> DecodeAdded(std::span<const uint8_t> p) {
    if (p.size() < 16)
        return std::nullopt;
    const std::size_t nameLength = GetU16LE(p.data() + 14);
    if (p.size() < 18 + nameLength)
        return std::nullopt;
    const std::size_t descriptorLength = GetU16LE(p.data() + 16 + nameLength);
    if (p.size() < 18 + nameLength + descriptorLength)
        return std::nullopt;
    Added a;
    a.handle = GetU32LE(p.data());
    a.vendorId = GetU16LE(p.data() + 4);
    a.productId = GetU16LE(p.data() + 6);
    a.versionNumber = GetU16LE(p.data() + 8);
    a.busAddress = GetU32LE(p.data() + 10);
    a.productName.assign(reinterpret_cast<const char*>(p.data() + 16), nameLength);
    const uint8_t* d = p.data() + 18 + nameLength;
    a.reportDescriptor.assign(d, d + descriptorLength);
    return a;
}

std::optional<uint32_t> DecodeRemoved(std::span<const uint8_t> p) {
    if (p.size() < 4)
        return std::nullopt;
    return GetU32LE(p.data());
}

// The report is whatever follows the four-byte handle, and it may be empty.
std::optional<std::pair<uint32_t, std::vector<uint8_t>>> DecodeInput(std::span<const uint8_t> p) {
    if (p.size() < 4)
        return std::nullopt;
    return std::make_pair(GetU32LE(p.data()), std::vector<uint8_t>(p.begin() + 4, p.end()));
}

// The result is signed, unlike the sequence number before it.
std::optional<Reply> DecodeReply(std::span<const uint8_t> p) {
    if (p.size() < 8)
        return std::nullopt;
    Reply r;
    r.seq = GetU32LE(p.data());
    r.result = GetI32LE(p.data() + 4);
    r.data.assign(p.begin() + 8, p.end());
    return r;
}

// Unknown types are refused here, so a decoded request has one of the five listed types.
std::optional<Request> DecodeRequest(uint8_t type, std::span<const uint8_t> p) {
    std::size_t need = 8;
    switch (type) {
        case kOpen:
        case kClose:
        case kWrite:
        case kSetFeature:
            break;
        case kGetFeature:
            // A get-feature request must bring at least three body bytes after the sequence number
            // and handle. The other types may have an empty body.
            need = 11;
            break;
        default:
            return std::nullopt;
    }
    if (p.size() < need)
        return std::nullopt;
    Request r;
    r.type = type;
    r.seq = GetU32LE(p.data());
    r.handle = GetU32LE(p.data() + 4);
    r.body.assign(p.begin() + 8, p.end());
    return r;
}

namespace {

// Writes the low byte first, the order in which the decoders read.
void Append16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

void Append32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// Size field and type, with room for the payload that the caller appends.
std::vector<uint8_t> Header(uint8_t type, std::size_t payloadSize) {
    std::vector<uint8_t> frame;
    // Four size bytes and the type byte come before the payload. Callers must append exactly
    // payloadSize bytes, or the receiver loses its place in the stream.
    frame.reserve(5 + payloadSize);
    Append32(frame, static_cast<uint32_t>(1 + payloadSize));
    frame.push_back(type);
    return frame;
}

}  // namespace

std::vector<uint8_t> EncodeFrame(uint8_t type, std::span<const uint8_t> payload) {
    // An empty result cannot be confused with a frame, which has at least five bytes.
    if (1 + payload.size() > kMaxFrameSize)
        return {};
    std::vector<uint8_t> frame = Header(type, payload.size());
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// The size field is 3 here, one type byte and two for the version, so the whole frame is 7 bytes.
std::vector<uint8_t> EncodeHello(uint16_t version) {
    std::vector<uint8_t> frame = Header(kHello, 2);
    Append16(frame, version);
    return frame;
}

std::vector<uint8_t> EncodeAdded(const Added& a) {
    // Both lengths travel in 16-bit fields, so longer content is cut to 65535 bytes. The same cut
    // lengths are used for the size, the length fields and the copies, which keeps them
    // consistent.
    const std::size_t nameLength = std::min<std::size_t>(a.productName.size(), 0xFFFF);
    const std::size_t descriptorLength = std::min<std::size_t>(a.reportDescriptor.size(), 0xFFFF);
    const std::size_t size = 18 + nameLength + descriptorLength;
    if (1 + size > kMaxFrameSize)
        return {};
    std::vector<uint8_t> frame = Header(kAdded, size);
    Append32(frame, a.handle);
    Append16(frame, a.vendorId);
    Append16(frame, a.productId);
    Append16(frame, a.versionNumber);
    Append32(frame, a.busAddress);
    Append16(frame, static_cast<uint16_t>(nameLength));
    frame.insert(frame.end(), a.productName.begin(),
                 a.productName.begin() + static_cast<std::ptrdiff_t>(nameLength));
    Append16(frame, static_cast<uint16_t>(descriptorLength));
    frame.insert(frame.end(), a.reportDescriptor.begin(),
                 a.reportDescriptor.begin() + static_cast<std::ptrdiff_t>(descriptorLength));
    return frame;
}

std::vector<uint8_t> EncodeRemoved(uint32_t handle) {
    std::vector<uint8_t> frame = Header(kRemoved, 4);
    Append32(frame, handle);
    return frame;
}

std::vector<uint8_t> EncodeInput(uint32_t handle, std::span<const uint8_t> report) {
    if (1 + 4 + report.size() > kMaxFrameSize)
        return {};
    std::vector<uint8_t> frame = Header(kInput, 4 + report.size());
    Append32(frame, handle);
    frame.insert(frame.end(), report.begin(), report.end());
    return frame;
}

// A negative result is sent as its two's complement bits, so -1 becomes four 0xFF bytes, and
// DecodeReply reads it back as signed.
std::vector<uint8_t> EncodeReply(uint32_t seq, int32_t result, std::span<const uint8_t> data) {
    if (1 + 8 + data.size() > kMaxFrameSize)
        return {};
    std::vector<uint8_t> frame = Header(kReply, 8 + data.size());
    Append32(frame, seq);
    Append32(frame, static_cast<uint32_t>(result));
    frame.insert(frame.end(), data.begin(), data.end());
    return frame;
}

// The type is not checked here, whereas DecodeRequest on the other side accepts only the request
// types it knows.
std::vector<uint8_t> EncodeRequest(uint8_t type, uint32_t seq, uint32_t handle,
                                   std::span<const uint8_t> body) {
    if (1 + 8 + body.size() > kMaxFrameSize)
        return {};
    std::vector<uint8_t> frame = Header(type, 8 + body.size());
    Append32(frame, seq);
    Append32(frame, handle);
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

}  // namespace core::hidsocket
