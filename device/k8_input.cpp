// What the mouse reports by itself: its status and button actions.
#include "core/k8_ids.h"
#include "device/device_k8.h"
#include "host/host_services.h"

bool TClassDeviceK8::HandleInputReport(uint8_t reportId, const uint8_t* data, uint16_t length) {
    // data starts after the report id, so the length is one less than that of the full report.
    if (reportId != core::K8CommandReportId || length != core::K8CommandReportLength - 1 || !data) {
        return false;
    }
    if (data[0] == core::K8CodeStatus) {
        core::SettingsBlock& s = Profile(activeProfile).settings;
        // A rate code or DPI stage that is not valid leaves the old value in place.
        if (core::SettingsBlock::IsReportRateCode(data[2]))
            s.reportRate = data[2];
        if (data[3] < core::kDpiStageCount)
            s.dpiStage = data[3];
        s.lightOn = data[4] != 0 ? 1 : 0;
        s.lightEffect = data[5];
        s.lightBrightness = data[6];
        s.lightSpeed = data[7];
        s.lightColor = core::Rgb{data[8], data[9], data[10]};
        // The stage in use must be an enabled one, so it is switched on here.
        if (s.dpiStage < core::kDpiStageCount && s.dpiStages[s.dpiStage].enabled == 0) {
            s.dpiStages[s.dpiStage].enabled = 1;
        }
        const auto bytes = s.Encode();
        K8DeviceMirror& mirror = DeviceMirror();
        // Copies only bytes 0 to 5 and 37 to 39 of the encoded block; the rest of the mirror keeps
        // what it held.
        std::copy_n(bytes.begin(), 6, mirror.settings.begin());
        std::copy_n(bytes.begin() + 37, 3, mirror.settings.begin() + 37);
        // The pages show shownProfile, so a change to another active profile redraws nothing.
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
