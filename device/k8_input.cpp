// What the mouse reports by itself: its status and button actions.
#include <span>

#include "core/k8_ids.h"
#include "core/k8_status_report.h"
#include "device/device_k8.h"
#include "host/host_services.h"

bool TClassDeviceK8::HandleInputReport(uint8_t reportId, const uint8_t* data, uint16_t length) {
    if (reportId != core::K8CommandReportId || length != core::K8CommandReportLength - 1 || !data) {
        return false;
    }
    if (data[0] == core::K8CodeStatus) {
        core::SettingsBlock& s = Profile(activeProfile).settings;
        core::K8StatusReport::Decode(std::span<const uint8_t, core::K8StatusReport::kSize>(
                                         data, core::K8StatusReport::kSize))
            .ApplyTo(s);
        const auto bytes = s.Encode();
        K8DeviceMirror& mirror = DeviceMirror();
        std::copy_n(bytes.begin(), 6, mirror.settings.begin());
        std::copy_n(bytes.begin() + 37, 3, mirror.settings.begin() + 37);
        if (shownProfile == activeProfile) {
            RefreshPerformancePage();
            RefreshDpiPage();
            RefreshBacklightPage(true);
            SendPreview(false, false, true);
        }
    } else if (data[0] == core::K8CodeButtonAction) {
        PostButtonAction(data[1], this);
    }
    return true;
}
