// The device registry behind the main window.
#include <QMessageBox>

#include "app/Unit1.h"
#include "app/device_support.h"

bool TForm1::CreateDeviceObjects() {
#ifdef HARROW_HAVE_DEVICES
    FreeDevices();
    registry_ = std::make_unique<TDeviceRegistry>();
    registry_->ShowSystemMessage = [](const QString& text) {
        QMessageBox::critical(nullptr, QString(), text);
    };
    SetDeviceDirectory(registry_.get());
    return registry_->CreateDeviceObjects();
#else
    return true;
#endif
}

void TForm1::FreeDevices() {
    SetDeviceDirectory(nullptr);
    registry_.reset();
}
