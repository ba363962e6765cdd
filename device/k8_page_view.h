#pragma once
// The K8 pages as TClassDeviceK8 sees them: the page slots, and the redraws that the
// protocol and profile code ask for after a change. Implemented by K8Pages
// (device/pages/k8_pages.h).
#include "device/device_page_view.h"

class K8PageView : public DevicePageView {
public:
    virtual void RefreshPages() = 0;
    virtual void RefreshPerformancePage() = 0;
    virtual void RefreshDpiPage() = 0;
    virtual void RefreshBacklightPage(bool setPicker) = 0;
    virtual void RefreshLedPreview() = 0;
    // One tick of the LED preview timer.
    virtual void LedTimerTick() = 0;
};
