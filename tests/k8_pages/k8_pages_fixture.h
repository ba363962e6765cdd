#pragma once
// The K8 pages on the generated skins, over a device object connected to the simulated
// mouse.
#include <QWidget>
#include <memory>

#include "device/pages/k8_pages.h"
#include "host/host_services.h"
#include "host/process_state.h"
#include "skin/skin.h"
#include "tests/k8/k8_fixture.h"
#include "tests/support/test_app.h"

namespace k8pages {

std::filesystem::path SkinFolder();
// A page of the generated skins on owner, without a handler.
TSkin* LoadPage(const char* iniName, QWidget* owner);

// The directory the services see: one device, current.
class OneDevice final : public DeviceDirectory {
public:
    explicit OneDevice(TClassDevice* device) : device_(device) {}
    int Count() const override { return 1; }
    TClassDevice* At(int index) const override { return index == 0 ? device_ : nullptr; }
    int CurrentIndex() const override { return 0; }

private:
    TClassDevice* device_;
};

class PagesRig {
public:
    PagesRig();
    ~PagesRig();

    k8test::Rig& Rig() { return *rig_; }
    TClassDeviceK8& Device() { return rig_->Device(); }
    K8Pages& Pages() { return static_cast<K8Pages&>(*Device().Pages()); }
    TSkin* Page(int k) { return Device().pages[k]; }
    QWidget& Owner() { return *owner_; }
    core::SettingsBlock& Settings();
    core::PointerSettings& Pointer();

    // Brings page k to the front as the main window's ShowPage does.
    void ShowPage(int k);
    // A press and release at the centre of the control, as the mouse gives them.
    void ClickControl(int page, const char* name);
    bool WaitForPreview() { return rig_->WaitForPreview(); }
    int mask = 0;

private:
    ScopedProcessState state_;  // the device rig inside shares it
    std::unique_ptr<k8test::Rig> rig_;
    std::unique_ptr<QWidget> owner_;
    std::unique_ptr<OneDevice> directory_;
};

}  // namespace k8pages
