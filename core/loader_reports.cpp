#include "core/loader_reports.h"

#include <algorithm>

#include "core/byte_order.h"
#include "core/checksum.h"

namespace core {

namespace {

template <std::size_t N>
uint8_t SumBeforeChecksum(std::span<const uint8_t, N> bytes) {
    return Checksum8(bytes.first(N - 1));
}

// Bytes 0..5 and the data, the same in requests and answers.
template <std::size_t N, std::size_t D>
void PutFrame(std::array<uint8_t, N>& out, uint8_t id, uint8_t command, uint8_t byte2,
              uint16_t address, uint8_t count, const std::array<uint8_t, D>& data) {
    static_assert(6 + D + 1 == N);
    out[0] = id;
    out[1] = command;
    out[2] = byte2;
    PutU16LE(out.data() + 3, address);
    out[5] = count;
    std::copy(data.begin(), data.end(), out.begin() + 6);
}

}  // namespace

template <std::size_t N>
LoaderRequest<N> LoaderRequest<N>::Make(uint8_t reportId, uint8_t command, uint16_t address,
                                        uint8_t count, std::span<const uint8_t> bytes) {
    LoaderRequest r;
    r.reportId = reportId;
    r.command = command;
    r.parameter = command == kLoaderReset ? kLoaderResetParameter : 0;
    r.address = address;
    r.count = count;
    std::copy_n(bytes.begin(), std::min(bytes.size(), kDataSize), r.data.begin());
    return r;
}

template <std::size_t N>
std::array<uint8_t, N> LoaderRequest<N>::Encode() const {
    std::array<uint8_t, N> out{};
    PutFrame(out, reportId, command, parameter, address, count, data);
    out[kChecksumOffset] = SumBeforeChecksum(std::span<const uint8_t, N>(out));
    return out;
}

template <std::size_t N>
LoaderRequest<N> LoaderRequest<N>::Decode(std::span<const uint8_t, N> bytes) {
    LoaderRequest r;
    r.reportId = bytes[0];
    r.command = bytes[1];
    r.parameter = bytes[2];
    r.address = GetU16LE(bytes.data() + 3);
    r.count = bytes[5];
    std::copy_n(bytes.begin() + kDataOffset, kDataSize, r.data.begin());
    return r;
}

template <std::size_t N>
bool LoaderRequest<N>::ChecksumOk(std::span<const uint8_t, N> bytes) {
    return bytes[kChecksumOffset] == SumBeforeChecksum(bytes);
}

template <std::size_t N>
std::array<uint8_t, N> LoaderAnswer<N>::PollBuffer(uint8_t reportId, uint8_t command) {
    std::array<uint8_t, N> out{};
    out[0] = reportId;
    out[1] = static_cast<uint8_t>(command ^ 0xFF);
    return out;
}

template <std::size_t N>
std::array<uint8_t, N> LoaderAnswer<N>::Encode() const {
    std::array<uint8_t, N> out{};
    PutFrame(out, reportId, command, status, address, count, data);
    out[kChecksumOffset] = checksum;
    return out;
}

template <std::size_t N>
LoaderAnswer<N> LoaderAnswer<N>::Decode(std::span<const uint8_t, N> bytes) {
    LoaderAnswer a;
    a.reportId = bytes[0];
    a.command = bytes[1];
    a.status = bytes[2];
    a.address = GetU16LE(bytes.data() + 3);
    a.count = bytes[5];
    std::copy_n(bytes.begin() + kDataOffset, kDataSize, a.data.begin());
    a.checksum = bytes[kChecksumOffset];
    return a;
}

template <std::size_t N>
uint8_t LoaderAnswer<N>::ComputeChecksum() const {
    const auto bytes = Encode();
    return SumBeforeChecksum(std::span<const uint8_t, N>(bytes));
}

template <std::size_t N>
bool LoaderAnswer<N>::Echoes(const LoaderRequest<N>& request) const {
    return Answers(request.reportId, request.command) && address == request.address &&
           count == request.count && ChecksumOk();
}

template struct LoaderRequest<kKind5LoaderReportSize>;
template struct LoaderAnswer<kKind5LoaderReportSize>;
template struct LoaderRequest<kHexLoaderReportSize>;
template struct LoaderAnswer<kHexLoaderReportSize>;

}  // namespace core
