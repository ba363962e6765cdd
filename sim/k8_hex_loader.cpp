// The HEX loader of kinds 3 and 4 on feature report 5 (135 bytes): unlock (report 6),
// enter, erase, write, verify and reboot into the new program.
#include <cerrno>

#include "core/byte_order.h"
#include "core/checksum.h"
#include "core/firmware_image.h"
#include "sim/k8_state.h"

namespace sim {

namespace {

constexpr std::size_t kHexReport = 135;

}  // namespace

// Walks a sequence of nine reports: step 0 expects the header, steps 1 to 8 the successive 8-byte
// rows of the table. Step 9 means unlocked, which the enter command checks. A wrong report sends
// the sequence back to step 0, yet the transfer itself still reports success.
int K8State::LoaderUnlock(std::span<const uint8_t> report) {
    if (options.loaderKind != 3 && options.loaderKind != 4)
        return static_cast<int>(report.size());
    const auto& unlock = core::HexUnlockForKind(options.loaderKind);
    std::array<uint8_t, 8> want{};
    if (hexUnlockStep == 0) {
        want = unlock.header;
    } else if (hexUnlockStep <= 8) {
        // Step 3, for example, compares with table bytes 16 to 23.
        std::copy_n(unlock.table.begin() + (hexUnlockStep - 1) * 8, 8, want.begin());
    }
    // Byte 0 is the report id, so it is taken from the report and only the other seven bytes are
    // really compared.
    want[0] = report.empty() ? 0 : report[0];
    const bool right = report.size() == 8 && std::equal(want.begin(), want.end(), report.begin());
    hexUnlockStep = right ? hexUnlockStep + 1 : 0;
    return static_cast<int>(report.size());
}

int K8State::HexLoaderSet(std::span<const uint8_t> report) {
    if (report.size() < kHexReport)
        return -EPIPE;
    const int kind = options.loaderKind;
    const auto& layout = core::HexLayoutForKind(kind);
    const uint8_t command = report[1];
    const uint16_t address = core::GetU16LE(report.data() + 3);
    const uint8_t mode = report[5];
    uint8_t status = 0;
    std::array<uint8_t, 128> data{};
    if (core::Checksum8(report.first(134)) != report[134]) {
        status = 1;
    } else if (command == 0x80) {
        hexInLoader = hexUnlockStep == 9;
        status = hexInLoader ? 0 : 1;
    } else if (!hexInLoader) {
        status = 1;
    } else if (command == 0x81) {
        const uint32_t units = kind == 3 ? report[6] : core::GetU16LE(report.data() + 6);
        // The count names the last 128-byte block to clear, counted from the base.
        if (address != layout.base || mode != (kind == 3 ? 1 : 2) ||
            layout.base + (units + 1) * 128u > loaderImage.size()) {
            status = 1;
        } else {
            hexErasedEnd = layout.base + (units + 1) * 128u;
            std::fill(loaderImage.begin() + layout.base, loaderImage.begin() + hexErasedEnd, 0xFF);
        }
    } else if (command == 0x82) {
        if (mode > 128 || address < layout.base || address + mode > hexErasedEnd)
            status = 1;
        else
            std::copy_n(report.begin() + 6, mode, loaderImage.begin() + address);
    } else if (command == 0x83) {
        if (mode > 128 || address + mode > loaderImage.size())
            status = 1;
        else
            std::copy_n(loaderImage.begin() + address, mode, data.begin());
    } else if (command == 0x84) {
        // The new program's version is in its header: four digits after 0x02.
        const auto text = loaderImage.begin() + layout.base + 43;
        const auto mark = std::find(text, text + 40, 0x02);
        if (mark != text + 40) {
            const auto d = [&](int i) { return static_cast<uint16_t>(mark[i] & 15); };
            options.firmwareVersion =
                static_cast<uint16_t>(d(1) << 12 | d(2) << 8 | d(4) << 4 | d(5));
        }
        KeepMemory();
        hexInLoader = false;
        hexUnlockStep = 0;
        hexErasedEnd = 0;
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
    std::copy_n(report.begin() + 3, 3, loaderAnswer.begin() + 3);
    std::copy(data.begin(), data.end(), loaderAnswer.begin() + 6);
    loaderAnswer[134] = core::Checksum8(std::span<const uint8_t>(loaderAnswer).first(134));
    return static_cast<int>(report.size());
}

}  // namespace sim
