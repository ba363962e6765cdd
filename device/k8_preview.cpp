// Live preview of the shown profile's settings block, debounced by PreviewTimer.
#include "core/k8_ids.h"
#include "device/device_k8.h"
#include "host/host_services.h"

void TClassDeviceK8::SendPreview(bool ending, bool exiting, bool deferred) {
    auto block = Profile(shownProfile).settings.Encode();
    // Stopping first makes each deferred call begin the wait anew, and lets an immediate call
    // cancel a preview still pending.
    previewTimer_.stop();
    if (!ending && !exiting && deferred) {
        previewTimer_.start();
        return;
    }
    const bool lock = ending && !exiting;
    if (lock)
        SetMainFormEnabled(false);
    const uint8_t mark = (!ending && !exiting) ? core::kPreviewMark : 0;
    // Bytes 46 and 47 carry the mark just for a running preview; with ending or exiting set both
    // go out as 0.
    block[46] = mark;
    block[47] = mark;
    if (SetFeatureReport(core::K8PreviewReportId, block.data(), block.size()))
        RefreshLedPreview();
    if (lock)
        SetMainFormEnabled(true);
}

void TClassDeviceK8::ProfileShown(int) {
    RefreshPages();
    SendPreview(false, false, true);
}
