// Refreshes of the setting pages that the protocol and profile code ask for. The pages
// themselves arrive separately; until then nothing is drawn.
#include "device/device_k8.h"

void TClassDeviceK8::RefreshPages() {
    ++pageRefreshCount;
}
void TClassDeviceK8::RefreshPerformancePage() {
    ++pageRefreshCount;
}
void TClassDeviceK8::RefreshDpiPage() {
    ++pageRefreshCount;
}
void TClassDeviceK8::RefreshBacklightPage(bool) {
    ++pageRefreshCount;
}
void TClassDeviceK8::RefreshLedPreview() {}
