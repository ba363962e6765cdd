// Refreshes of the setting pages that the protocol and profile code ask for. The pages
// themselves are K8Pages (device/pages/k8_pages.h); before CreatePages nothing is drawn.
#include "device/device_k8.h"
#include "device/k8_page_view.h"

void TClassDeviceK8::RefreshPages() {
    ++pageRefreshCount;
    if (pageUi_)
        pageUi_->RefreshPages();
}
void TClassDeviceK8::RefreshPerformancePage() {
    ++pageRefreshCount;
    if (pageUi_)
        pageUi_->RefreshPerformancePage();
}
void TClassDeviceK8::RefreshDpiPage() {
    ++pageRefreshCount;
    if (pageUi_)
        pageUi_->RefreshDpiPage();
}
void TClassDeviceK8::RefreshBacklightPage(bool setPicker) {
    ++pageRefreshCount;
    if (pageUi_)
        pageUi_->RefreshBacklightPage(setPicker);
}
void TClassDeviceK8::RefreshLedPreview() {
    if (pageUi_)
        pageUi_->RefreshLedPreview();
}
