#pragma once
// The status input report (report 4, code 1): the mouse's answer to the status command
// and what it sends by itself when a button changes the stage. The bytes are the report
// without its id. Its lighting bytes run brightness before speed, the other way round
// from the settings block.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/k8_ids.h"
#include "core/k8_settings_block.h"

namespace core {

struct K8StatusReport {
    static constexpr std::size_t kSize = K8CommandReportLength - 1;

    uint8_t code = K8CodeStatus;
    uint8_t unused1 = 0;
    uint8_t reportRate = 0;  // a rate code of the settings block
    uint8_t dpiStage = 0;
    uint8_t lightOn = 0;
    uint8_t lightEffect = 0;
    uint8_t lightBrightness = 0;
    uint8_t lightSpeed = 0;
    Rgb lightColor;
    std::array<uint16_t, kDpiStageCount> stageValues{};  // not used by the program
    std::array<uint8_t, kSize - 21> reserved21{};

    std::array<uint8_t, kSize> Encode() const;
    static K8StatusReport Decode(std::span<const uint8_t, kSize> bytes);

    // Takes what the report says into a settings block: a rate that is no rate code and
    // a stage past the last are ignored, and the stage now current is enabled.
    void ApplyTo(SettingsBlock& settings) const;

    bool operator==(const K8StatusReport&) const = default;
};

}  // namespace core
