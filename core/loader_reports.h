#pragma once
// The firmware loaders' feature report, request and answer, in its two sizes: 263 bytes
// for kind 5 and 135 bytes for kinds 3 and 4. Both share one shape: report id, command,
// a parameter (request) or status (answer), a 16-bit little-endian address, a count,
// the data, and an 8-bit sum of the bytes before it in the last byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace core {

inline constexpr uint8_t kLoaderEnter = 0x80;  // kinds 3 and 4 only
inline constexpr uint8_t kLoaderErase = 0x81;
inline constexpr uint8_t kLoaderWrite = 0x82;
inline constexpr uint8_t kLoaderCheck = 0x83;  // kind 5: CRC check; kinds 3 and 4: verify
inline constexpr uint8_t kLoaderReset = 0x84;  // no answer follows
// The parameter a reset request carries; every other request carries 0.
inline constexpr uint8_t kLoaderResetParameter = 0x32;

template <std::size_t N>
struct LoaderRequest {
    static constexpr std::size_t kSize = N;
    static constexpr std::size_t kDataOffset = 6;
    static constexpr std::size_t kChecksumOffset = N - 1;
    static constexpr std::size_t kDataSize = kChecksumOffset - kDataOffset;

    uint8_t reportId = 0;
    uint8_t command = 0;
    uint8_t parameter = 0;
    uint16_t address = 0;  // kind 5: offset in the image
    uint8_t count = 0;     // kind 5: pages or words; kinds 3 and 4: length or mode
    std::array<uint8_t, kDataSize> data{};

    // A request as the loader sends it: the reset's parameter set, data cut to the
    // report and zero-filled after it.
    static LoaderRequest Make(uint8_t reportId, uint8_t command, uint16_t address, uint8_t count,
                              std::span<const uint8_t> data = {});

    // The checksum is always the sum of the fields: a request is never sent without it.
    std::array<uint8_t, N> Encode() const;
    static LoaderRequest Decode(std::span<const uint8_t, N> bytes);
    static bool ChecksumOk(std::span<const uint8_t, N> bytes);

    bool operator==(const LoaderRequest&) const = default;
};

template <std::size_t N>
struct LoaderAnswer {
    static constexpr std::size_t kSize = N;
    static constexpr std::size_t kDataOffset = 6;
    static constexpr std::size_t kChecksumOffset = N - 1;
    static constexpr std::size_t kDataSize = kChecksumOffset - kDataOffset;

    uint8_t reportId = 0;
    uint8_t command = 0;
    uint8_t status = 0;  // 0 = success
    uint16_t address = 0;
    uint8_t count = 0;
    std::array<uint8_t, kDataSize> data{};  // verify: the device's bytes at the address
    uint8_t checksum = 0;                   // as read; see ChecksumOk

    // The buffer a poll reads into: the command byte pre-set to its complement, so that a
    // stale buffer never reads as the answer.
    static std::array<uint8_t, N> PollBuffer(uint8_t reportId, uint8_t command);

    // The checksum is carried as it stands, so an answer round-trips byte for byte.
    std::array<uint8_t, N> Encode() const;
    static LoaderAnswer Decode(std::span<const uint8_t, N> bytes);

    uint8_t ComputeChecksum() const;
    bool ChecksumOk() const { return checksum == ComputeChecksum(); }
    // The answer to a request of this command from this report.
    bool Answers(uint8_t id, uint8_t cmd) const { return reportId == id && command == cmd; }
    // What kinds 3 and 4 ask of an answer: it answers the request, echoes its address
    // and count, and its checksum is right.
    bool Echoes(const LoaderRequest<N>& request) const;

    bool operator==(const LoaderAnswer&) const = default;
};

inline constexpr std::size_t kKind5LoaderReportSize = 263;
inline constexpr std::size_t kHexLoaderReportSize = 135;

using Kind5LoaderRequest = LoaderRequest<kKind5LoaderReportSize>;
using Kind5LoaderAnswer = LoaderAnswer<kKind5LoaderReportSize>;
using HexLoaderRequest = LoaderRequest<kHexLoaderReportSize>;
using HexLoaderAnswer = LoaderAnswer<kHexLoaderReportSize>;

extern template struct LoaderRequest<kKind5LoaderReportSize>;
extern template struct LoaderAnswer<kKind5LoaderReportSize>;
extern template struct LoaderRequest<kHexLoaderReportSize>;
extern template struct LoaderAnswer<kHexLoaderReportSize>;

static_assert(Kind5LoaderRequest::kDataSize == 256 && Kind5LoaderRequest::kChecksumOffset == 262);
static_assert(HexLoaderRequest::kDataSize == 128 && HexLoaderRequest::kChecksumOffset == 134);

}  // namespace core
