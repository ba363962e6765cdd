#pragma once
// Frames of the HID socket protocol, both directions: the client bus, the simulator's
// server and the test peers build and read them here, so the wire format exists once.
// Plain C++ so that the decoding of what a peer sends can be fuzzed on its own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace core::hidsocket {

inline constexpr uint32_t kMaxFrameSize = 65536;  // the type byte and the payload
inline constexpr uint16_t kProtocolVersion = 1;

enum FrameType : uint8_t {
    kHello = 0x01,
    kAdded = 0x02,
    kRemoved = 0x03,
    kInput = 0x04,
    kReply = 0x05,
    kOpen = 0x10,
    kClose = 0x11,
    kWrite = 0x12,
    kSetFeature = 0x13,
    kGetFeature = 0x14,
};

// Cuts a byte stream into frames. After an error the stream is unusable.
class FrameSplitter {
public:
    enum class Status { Frame, NeedMore, Error };
    void Append(std::span<const uint8_t> bytes);
    // On Frame: type and payload (the bytes after the type) of the next frame.
    Status Next(uint8_t& type, std::vector<uint8_t>& payload);
    void Clear() { buffer_.clear(), pos_ = 0; }

private:
    std::vector<uint8_t> buffer_;
    std::size_t pos_ = 0;
};

struct Added {
    uint32_t handle = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
    uint32_t busAddress = 0;
    std::string productName;  // UTF-8 as sent
    std::vector<uint8_t> reportDescriptor;
};

struct Reply {
    uint32_t seq = 0;
    int32_t result = 0;
    std::vector<uint8_t> data;
};

// Any request of a client; body is what follows seq and handle (for GET_FEATURE: u16
// length, u8 report id).
struct Request {
    uint8_t type = 0;
    uint32_t seq = 0;
    uint32_t handle = 0;
    std::vector<uint8_t> body;
};

// Each is empty when the payload is shorter than its type needs (a protocol error);
// extra bytes are ignored.
std::optional<uint16_t> DecodeHello(std::span<const uint8_t> payload);
std::optional<Added> DecodeAdded(std::span<const uint8_t> payload);
std::optional<uint32_t> DecodeRemoved(std::span<const uint8_t> payload);
// Handle and report; the report may be empty.
std::optional<std::pair<uint32_t, std::vector<uint8_t>>> DecodeInput(
    std::span<const uint8_t> payload);
std::optional<Reply> DecodeReply(std::span<const uint8_t> payload);
// Also empty for a type that is not a request.
std::optional<Request> DecodeRequest(uint8_t type, std::span<const uint8_t> payload);

// Whole frames, size field first. Each is empty when the frame would be larger than the
// protocol allows.
std::vector<uint8_t> EncodeFrame(uint8_t type, std::span<const uint8_t> payload);
std::vector<uint8_t> EncodeHello(uint16_t version = kProtocolVersion);
// Name and descriptor longer than their u16 length fields are cut to fit.
std::vector<uint8_t> EncodeAdded(const Added& added);
std::vector<uint8_t> EncodeRemoved(uint32_t handle);
std::vector<uint8_t> EncodeInput(uint32_t handle, std::span<const uint8_t> report);
std::vector<uint8_t> EncodeReply(uint32_t seq, int32_t result, std::span<const uint8_t> data = {});
std::vector<uint8_t> EncodeRequest(uint8_t type, uint32_t seq, uint32_t handle,
                                   std::span<const uint8_t> body = {});

}  // namespace core::hidsocket
