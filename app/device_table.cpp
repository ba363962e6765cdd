// The device registry behind the main window.
#include <QMessageBox>

#include "app/main_window.h"
#include "device/device_base.h"
#include "device/device_registry.h"
#include "device/pages/k8_pages.h"

bool TForm1::CreateDeviceObjects() {
    FreeDevices();
    InstallK8Pages();
    registry_ = services_.deviceFactories.empty()
                    ? std::make_unique<TDeviceRegistry>()
                    : std::make_unique<TDeviceRegistry>(services_.deviceFactories);
    // Set before the devices are created, so that the handler is in place for messages raised
    // during creation.
    registry_->ShowSystemMessage = [](const QString& text) {
        QMessageBox::critical(nullptr, QString(), text);
    };
    SetDeviceDirectory(registry_.get());
    return registry_->CreateDeviceObjects();
}

void TForm1::FreeDevices() {
    // The directory is cleared first, so it does not point at a registry that is being destroyed.
    SetDeviceDirectory(nullptr);
    registry_.reset();
}
