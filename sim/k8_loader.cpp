// Kind-5 firmware loader on feature report 5: erase, write, CRC check and reset.
#include <cerrno>

#include "core/byte_order.h"
#include "core/checksum.h"
#include "sim/k8_firmware.h"
#include "sim/k8_state.h"

namespace sim {

namespace {

constexpr std::size_t kLoaderReport = 263;

}  // namespace

// A bad checksum, a refused write or an unknown command still returns the full report size; the
// outcome goes into loaderAnswer, which the host fetches through LoaderGet.
int K8State::LoaderSet(std::span<const uint8_t> report) {
    if (options.loaderKind == 3 || options.loaderKind == 4)
        return HexLoaderSet(report);
    if (report.size() < kLoaderReport)
        return -EPIPE;
    const uint8_t command = report[1];
    const uint16_t offset = core::GetU16LE(report.data() + 3);
    const uint8_t count = report[5];
    uint8_t status = 0;
    // Byte 262 sums bytes 0 to 261, report id included; on a mismatch the image stays untouched.
    if (core::Checksum8(report.first(262)) != report[262]) {
        status = 1;
    } else if (command == 0x81) {
        // The count is in 4096-byte blocks: 3 clears 12288 bytes, and the cap of 16 stops at the
        // image's 65536.
        const std::size_t bytes = std::min<std::size_t>(16, count) * 4096;
        std::fill_n(loaderImage.begin(), bytes, 0xFF);
        loaderErased = static_cast<uint32_t>(bytes);
        loaderWritten = 0;
        loaderVersion.reset();
    } else if (command == 0x82) {
        // The count is in 4-byte words: 64 gives 256 bytes, which fill the report from byte 6 up
        // to the checksum at 262, so 65 is refused.
        const std::size_t n = std::size_t{count} * 4;
        // Flash takes writes only where the erase cleared it.
        if (n > 256 || offset + n > loaderErased) {
            status = 1;
        } else {
            std::copy_n(report.begin() + 6, n, loaderImage.begin() + offset);
            // Keeps the highest end reached, not a sum, so a block sent twice counts once.
            loaderWritten = std::max<uint32_t>(loaderWritten, static_cast<uint32_t>(offset + n));
        }
    } else if (command == 0x83) {
        loaderVersion = K8FirmwareImageVersion(loaderImage, loaderWritten);
        status = loaderVersion ? 0 : 1;
    } else if (command == 0x84) {
        // The new firmware starts: the mouse leaves the bus and enumerates again.
        if (loaderVersion)
            options.firmwareVersion = *loaderVersion;
        // Without a passed check the version stays as it was, but the reset still happens.
        loaderVersion.reset();
        // The flashed firmware stays, like the rest of the mouse's memory.
        KeepMemory();
        // From here on, data is refused until a new erase.
        loaderErased = 0;
        ++loaderResets;
        SetMousePresent(false);
        SetMousePresent(true, std::chrono::milliseconds(300));
        return static_cast<int>(report.size());
    } else {
        status = 2;
    }
    loaderAnswer.fill(0);
    loaderAnswer[0] = report[0];
    loaderAnswer[1] = command;
    loaderAnswer[2] = status;
    loaderAnswer[262] = core::Checksum8(std::span<const uint8_t>(loaderAnswer).first(262));
    return static_cast<int>(report.size());
}

int K8State::LoaderGet(std::span<uint8_t> report) {
    const std::size_t n = std::min(report.size(), loaderAnswer.size());
    std::copy_n(loaderAnswer.begin(), n, report.begin());
    report[0] = loaderAnswer[0] ? loaderAnswer[0] : report[0];
    return static_cast<int>(n);
}

}  // namespace sim
