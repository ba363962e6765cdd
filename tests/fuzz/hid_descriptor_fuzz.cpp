// Report descriptors come from devices and socket peers: any bytes must parse or be
// refused without a crash, and a result must be self-consistent.
#include <cstdlib>

#include "core/hid_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto r = core::ParseHidDescriptor({data, size});
    if (!r.ok) {
        if (r.error.empty())
            std::abort();
        return 0;
    }
    for (int t = 0; t < core::kHidReportTypeCount; ++t) {
        const auto type = static_cast<core::HidReportType>(t);
        const uint16_t length = r.info.ReportByteLength(type);
        if (r.info.Reports(type).empty() != (length == 0))
            std::abort();
        for (const auto& report : r.info.Reports(type)) {
            if ((report.bits + 7) / 8 + 1 > length)
                std::abort();
            if (r.info.Find(type, report.reportId) == nullptr)
                std::abort();
        }
    }
    return 0;
}
