// Report descriptors of the mouse's configuration interface and the receiver.
#include "core/k8_ids.h"
#include "sim/k8_models.h"

namespace sim {

namespace {

// One vendor-defined byte array of `count` bytes: Report ID, Report Count, Usage, then
// the main item (0x81 input, 0x91 output, 0xB1 feature; data, variable, absolute).
void AddReport(std::vector<uint8_t>& d, uint8_t id, uint16_t count, uint8_t usage, uint8_t main) {
    d.insert(d.end(), {0x85, id});
    if (count < 256) {
        d.insert(d.end(), {0x95, static_cast<uint8_t>(count)});
    } else {
        d.insert(d.end(), {0x96, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)});
    }
    d.insert(d.end(), {0x09, usage, main, 0x02});
}

std::vector<uint8_t> Header(uint16_t page, uint16_t usage) {
    return {0x06,
            static_cast<uint8_t>(page),
            static_cast<uint8_t>(page >> 8),
            0x0A,
            static_cast<uint8_t>(usage),
            static_cast<uint8_t>(usage >> 8),
            0xA1,
            0x01,  // Collection (Application)
            0x15,
            0x00,  // Logical Minimum 0
            0x26,
            0xFF,
            0x00,  // Logical Maximum 255
            0x75,
            0x08};  // Report Size 8
}

}  // namespace

std::vector<uint8_t> K8MouseReportDescriptor() {
    auto d = Header(core::K8UsagePage, core::K8Usage);
    AddReport(d, core::K8CommandReportId, 63, 0x01, 0x81);
    d.insert(d.end(), {0x09, 0x01, 0x91, 0x02});  // the same report as output
    AddReport(d, core::K8LedColorsReportId, 30, 0x02, 0xB1);
    AddReport(d, core::K8PreviewReportId, 48, 0x03, 0xB1);
    AddReport(d, core::K8ReadyReportId, 1, 0x04, 0xB1);
    AddReport(d, core::K8ReadRequestReportId, 4, 0x05, 0xB1);
    AddReport(d, core::K8MemoryDataReportId, 260, 0x06, 0xB1);
    AddReport(d, core::K8LoaderReportId, 262, 0x07, 0xB1);
    AddReport(d, core::K8LoaderUnlockReportId, 7, 0x08, 0xB1);
    d.push_back(0xC0);
    return d;
}

std::vector<uint8_t> K8ReceiverReportDescriptor() {
    auto d = Header(core::K8ReceiverUsagePage, core::K8ReceiverUsage);
    AddReport(d, core::K8ReceiverReportId, 6, 0x01, 0x81);
    d.push_back(0xC0);
    return d;
}

}  // namespace sim
