/*
 * Turns the status report into fields and back, and carries its values over into a settings block.
 * Encode and Decode use the same offsets, so a report survives the round trip byte for byte.
 * Decode accepts whatever values arrive; the rate and the stage are judged only in ApplyTo.
 */
#include "core/k8_status_report.h"

#include "core/byte_order.h"

namespace core {

std::array<uint8_t, K8StatusReport::kSize> K8StatusReport::Encode() const {
    std::array<uint8_t, kSize> out{};
    uint8_t* p = out.data();
    p[0] = code;
    p[1] = unused1;
    p[2] = reportRate;
    p[3] = dpiStage;
    p[4] = lightOn;
    p[5] = lightEffect;
    p[6] = lightBrightness;
    p[7] = lightSpeed;
    p[8] = lightColor.red;
    p[9] = lightColor.green;
    p[10] = lightColor.blue;
    // Five values of two bytes, low byte first, fill bytes 11..20 (stage 4 starts at 19), so the
    // reserved bytes begin at 21.
    for (std::size_t s = 0; s < stageValues.size(); ++s)
        PutU16LE(p + 11 + 2 * s, stageValues[s]);
    for (std::size_t i = 0; i < reserved21.size(); ++i)
        p[21 + i] = reserved21[i];
    return out;
}

// The code byte is stored but not compared with K8CodeStatus, so telling reports apart is up to
// the caller.
K8StatusReport K8StatusReport::Decode(std::span<const uint8_t, kSize> bytes) {
    const uint8_t* p = bytes.data();
    K8StatusReport r;
    r.code = p[0];
    r.unused1 = p[1];
    r.reportRate = p[2];
    r.dpiStage = p[3];
    r.lightOn = p[4];
    r.lightEffect = p[5];
    r.lightBrightness = p[6];
    r.lightSpeed = p[7];
    r.lightColor = Rgb{p[8], p[9], p[10]};
    for (std::size_t s = 0; s < r.stageValues.size(); ++s)
        r.stageValues[s] = GetU16LE(p + 11 + 2 * s);
    for (std::size_t i = 0; i < r.reserved21.size(); ++i)
        r.reserved21[i] = p[21 + i];
    return r;
}

// Writes only the fields the report covers. The block's checksum is left as it was, so it needs
// UpdateChecksum before the block is sealed again.
void K8StatusReport::ApplyTo(SettingsBlock& s) const {
    if (SettingsBlock::IsReportRateCode(reportRate))
        s.reportRate = reportRate;
    if (dpiStage < kDpiStageCount)
        s.dpiStage = dpiStage;
    // Any nonzero byte becomes 1, since the profile check refuses a lighting value above 1.
    s.lightOn = lightOn != 0 ? 1 : 0;
    s.lightEffect = lightEffect;
    s.lightBrightness = lightBrightness;
    s.lightSpeed = lightSpeed;
    s.lightColor = lightColor;
    // The range is tested again because this is the block's own stage: when the report's stage was
    // ignored, the old one stays and may itself be out of range.
    if (s.dpiStage < kDpiStageCount && s.dpiStages[s.dpiStage].enabled == 0)
        s.dpiStages[s.dpiStage].enabled = 1;
}

}  // namespace core
