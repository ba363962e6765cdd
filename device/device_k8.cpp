#include "device/device_k8.h"

#include "core/k8_ids.h"
#include "device/device_page_view.h"
#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/hid/hid_controller.h"

namespace {
struct K8ProcessObjects {
    TClassDeviceK8* instance = nullptr;
};
K8ProcessObjects& Objects() {
    return ProcessState::Current().Slot<K8ProcessObjects>();
}
}  // namespace

TClassDeviceK8::TClassDeviceK8(plat::PointerSettings* pointerSettings, core::MacroStore* macroStore)
    : TClassDevice(core::MouseVendorId, core::K8MouseProductId),
      profiles_(std::make_unique<std::array<core::ProfileImage, core::kK8ProfileCount>>()),
      pointerSettings_(pointerSettings),
      macroStore_(macroStore) {
    Objects().instance = this;
    for (int n = 0; n < core::kK8ProfileCount; ++n)
        Profile(n) = core::ProfileImage::Default(n);
    previewTimer_.setTimerType(Qt::PreciseTimer);
    previewTimer_.setInterval(200);
    QObject::connect(&previewTimer_, &QTimer::timeout, [this] {
        if (!previewTimer_.isActive())
            return;
        // QTimer repeats by default; stopping it first makes each start lead to a single preview.
        // The start below puts the preview off by another 200 ms.
        previewTimer_.stop();
        // Due while a transfer waits (a command for its answer, a transfer for its gap):
        // going out now would put the preview between that transfer's parts.
        if (InTransfer()) {
            previewTimer_.start();
            return;
        }
        SendPreview(false, false, false);
    });
    ledTimer_.setTimerType(Qt::PreciseTimer);
    ledTimer_.setInterval(70);
    QObject::connect(&ledTimer_, &QTimer::timeout, [this] { LedTimerTick(); });
    activeProfile = ReadActiveProfileSetting();
    appliedProfile = activeProfile;
    shownProfile = activeProfile;
}

TClassDeviceK8::~TClassDeviceK8() {
    FreePages();
    // The view works on this object: it goes before the base class is left.
    SetPageView(nullptr);
    pageUi_ = nullptr;
    auto* objects = ProcessState::Current().Peek<K8ProcessObjects>();
    // The comparison keeps the end of an older object from clearing the pointer to a newer one.
    if (objects != nullptr && objects->instance == this)
        objects->instance = nullptr;
}

TClassDeviceK8* TClassDeviceK8::Instance() {
    return Objects().instance;
}

// The ids alone do not suffice, since one mouse can appear as several HID collections sharing
// them. Usage, report lengths and the command report id in both directions single out the
// collection that carries the commands.
bool TClassDeviceK8::MatchDevice(plat::HidDevice* d) {
    if (!d || !d->IsPluggedIn())
        return false;
    const auto& a = d->Attributes();
    const auto& c = d->Caps();
    return a.VendorID == core::MouseVendorId && a.ProductID == core::K8MouseProductId &&
           c.UsagePage == core::K8UsagePage && c.Usage == core::K8Usage &&
           c.InputReportByteLength == core::K8CommandReportLength &&
           c.OutputReportByteLength == core::K8CommandReportLength &&
           d->HasValueCap(plat::HidReportType::Input, core::K8CommandReportId) &&
           d->HasValueCap(plat::HidReportType::Output, core::K8CommandReportId);
}
