// Any bytes as what the mouse sends and answers: its status report, and the kind-5 and
// HEX loader reports as request and answer (the input cut or zero-filled to each size).
// Every record must carry its bytes through Decode and Encode unchanged, a request only
// with a right checksum, and a status report must leave a settings block the pages can
// show.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/checksum.h"
#include "core/k8_settings_block.h"
#include "core/k8_status_report.h"
#include "core/loader_reports.h"

namespace {

template <std::size_t N>
std::array<uint8_t, N> Fit(std::span<const uint8_t> input) {
    std::array<uint8_t, N> out{};
    std::copy_n(input.begin(), std::min(input.size(), N), out.begin());
    return out;
}

void CheckStatus(std::span<const uint8_t> input) {
    const auto bytes = Fit<core::K8StatusReport::kSize>(input);
    const auto report = core::K8StatusReport::Decode(bytes);
    if (report.Encode() != bytes)
        std::abort();
    core::SettingsBlock s = core::SettingsBlock::Defaults();
    s.dpiStages[bytes[3] % core::kDpiStageCount].enabled = 0;
    report.ApplyTo(s);
    if (!core::SettingsBlock::IsReportRateCode(s.reportRate) ||
        s.dpiStage >= core::kDpiStageCount || s.lightOn > 1 ||
        s.dpiStages[s.dpiStage].enabled != 1 || s.lightBrightness != bytes[6] ||
        s.lightSpeed != bytes[7]) {
        std::abort();
    }
}

template <std::size_t N>
void CheckLoader(std::span<const uint8_t> input) {
    const auto bytes = Fit<N>(input);
    const bool sealed = bytes[N - 1] == core::Checksum8(std::span(bytes).first(N - 1));

    const auto request = core::LoaderRequest<N>::Decode(bytes);
    if (core::LoaderRequest<N>::ChecksumOk(bytes) != sealed)
        std::abort();
    // Encode always seals, so it gives the input back exactly when the input was sealed.
    if ((request.Encode() == bytes) != sealed)
        std::abort();
    if (core::LoaderRequest<N>::Decode(request.Encode()) != request)
        std::abort();

    const auto answer = core::LoaderAnswer<N>::Decode(bytes);
    if (answer.Encode() != bytes || answer.ChecksumOk() != sealed)
        std::abort();
    if (answer.Echoes(request) != sealed)
        std::abort();
    const auto poll = core::LoaderAnswer<N>::PollBuffer(request.reportId, request.command);
    if (core::LoaderAnswer<N>::Decode(poll).Answers(request.reportId, request.command))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    CheckStatus(input);
    CheckLoader<core::kKind5LoaderReportSize>(input);
    CheckLoader<core::kHexLoaderReportSize>(input);
    return 0;
}
