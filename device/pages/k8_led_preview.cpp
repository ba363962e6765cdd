// The LED preview: the mouse's ten current LED colours (feature report 19) shown on the
// "Led Sim" overlays of the page in front, every 70 ms while the window is in use.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <array>

#include "controls/host_controls.h"
#include "core/k8_profile.h"
#include "device/device_k8.h"
#include "device/pages/k8_page_style.h"
#include "device/pages/k8_pages.h"
#include "host/host_services.h"
#include "platform/ui/event_pump.h"

using namespace k8_style;

namespace {
// Reads the LED colours from the mouse in one feature report and paints them on the front page's
// overlays. LedTimerTick is the periodic way in and stops the timer as soon as the window cannot
// show the result; RefreshLedPreview can also be called directly and does one read whatever the
// timer's state. The timer is held during the read and restarted only if it was running before.
constexpr uint8_t kLedReport = 19;
constexpr uint16_t kLedReportLength = 3 * kK8LedCount;
constexpr TColorRef kLedReadFailed = 0x00FF00;

// Brightness 0 to 3 gives an overlay alpha of 60, 80, 100 or 120; any other value is drawn like 3.
int LedAlpha(int brightness) {
    switch (brightness) {
        case 0:
            return 60;
        case 1:
            return 80;
        case 2:
            return 100;
        default:
            return 120;
    }
}
}  // namespace

void K8Pages::RefreshLedPreview() {
    TSkin* page = Page(dev_.currentPage);
    if (page == nullptr || !HasLedControls(dev_.currentPage))
        return;
    QTimer* timer = dev_.LedTimer();
    const bool running = timer->isActive();
    // No tick may come in while the read waits, or reads would nest.
    timer->stop();
    const int alpha = LedAlpha(Settings().lightBrightness);
    std::array<uint8_t, kLedReportLength> rgb{};
    const bool ok = dev_.GetFeatureReport(kLedReport, rgb.data(), kLedReportLength);
    // Three bytes per LED, red first: j = 2 takes bytes 6 to 8 and colours Led Sim3.
    for (int j = 0; j < kK8LedCount; ++j) {
        const TColorRef colour =
            ok ? MakeRgb(rgb[3 * j], rgb[3 * j + 1], rgb[3 * j + 2]) : kLedReadFailed;
        SetOverlayColor(page, Name("Led Sim%1", j + 1), colour, alpha, false);
    }
    Flush(page, false);
    // The page may have gone while the read waited.
    if (running && Page(dev_.currentPage) != nullptr)
        timer->start();
}

void K8Pages::LedTimerTick() {
    QTimer* timer = dev_.LedTimer();
    auto* main = dynamic_cast<QWidget*>(GetHostWindow());
    const bool canShow = !plat::IsTerminating() && timer->isActive() && !IsFirmwareUpdating() &&
                         GetCurrentDevice() == &dev_ && main != nullptr && !main->isMinimized() &&
                         main->isVisible() && dev_.busy == 0 && !IsPopupMenuActive() &&
                         !IsSkinEventActive() && IsMainFormEnabled() && main->isEnabled() &&
                         QApplication::activeWindow() == main &&
                         !(QApplication::mouseButtons() & Qt::LeftButton);
    if (canShow) {
        RefreshLedPreview();
    } else {
        // Stays off until something starts it again, as MapPageIndex does.
        timer->stop();
    }
}
