// The device registry behind the main window.
#include "app/Unit1.h"
#include "app/device_support.h"

bool TForm1::CreateDeviceObjects() {
#ifdef HARROW_HAVE_DEVICES
    FreeDevices();
    registry_ = std::make_unique<DeviceRegistry>();
    SetDeviceDirectory(registry_.get());
    return registry_->CreateDeviceObjects(DemoMode);
#else
    return true;
#endif
}

void TForm1::FreeDevices() {
    SetDeviceDirectory(nullptr);
    registry_.reset();
}
