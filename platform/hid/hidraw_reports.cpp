/*
 * Looks up an incoming report in the parsed descriptor and works out its expected length.
 */
#include "platform/hid/hidraw_reports.h"

namespace plat {

ExpectedInputReport ExpectedInput(const core::HidDescriptorInfo& descriptor,
                                  std::span<const uint8_t> report) {
    ExpectedInputReport out;
    const bool ids = descriptor.usesReportIds;
    out.reportId = ids && !report.empty() ? report[0] : 0;
    const core::HidReportInfo* r = descriptor.Find(core::HidReportType::Input, out.reportId);
    out.known = r != nullptr;
    // Bits round up: 12 bits take 2 bytes, or 3 with the id byte.
    out.length = r != nullptr ? (r->bits + 7) / 8 + (ids ? 1 : 0) : 0;
    return out;
}

}  // namespace plat
