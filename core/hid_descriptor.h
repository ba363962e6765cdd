#pragma once
// HID report descriptor parsing: what a HID stack tells an application about a device
// interface (top-level usage, report lengths, report ids per report type), computed from
// the descriptor bytes alone. Input comes from devices and peers we do not control, so
// the parser bounds its work and rejects what it cannot make sense of.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace core {

enum class HidReportType : uint8_t { Input = 0, Output = 1, Feature = 2 };
inline constexpr int kHidReportTypeCount = 3;

struct HidReportInfo {
    uint8_t reportId = 0;    // 0 when the descriptor uses no report ids
    uint32_t bits = 0;       // data bits of the report, without the report id byte
    bool hasValue = false;   // a variable field wider than one bit (a value capability)
    bool hasButton = false;  // a one-bit variable field or an array field
};

struct HidDescriptorInfo {
    uint16_t usagePage = 0;  // of the first top-level collection
    uint16_t usage = 0;
    bool usesReportIds = false;
    // Per report type, one entry per report id in order of first appearance.
    std::vector<HidReportInfo> reports[kHidReportTypeCount];

    const std::vector<HidReportInfo>& Reports(HidReportType type) const {
        return reports[static_cast<int>(type)];
    }
    // Length of the largest report of the type in bytes plus the report id byte (which
    // is counted even without report ids); 0 when the type has no report.
    uint16_t ReportByteLength(HidReportType type) const;
    std::vector<uint8_t> ReportIds(HidReportType type) const;
    // Report ids of the type that carry at least one value field.
    std::vector<uint8_t> ValueReportIds(HidReportType type) const;
    const HidReportInfo* Find(HidReportType type, uint8_t reportId) const;
};

struct HidDescriptorResult {
    bool ok = false;
    std::string error;  // why parsing failed; empty on success
    HidDescriptorInfo info;
};

// Larger descriptors are rejected (the kernel's limit for report descriptors).
inline constexpr std::size_t kHidMaxDescriptorSize = 4096;

HidDescriptorResult ParseHidDescriptor(std::span<const uint8_t> descriptor);

}  // namespace core
