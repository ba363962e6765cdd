#pragma once
// UpdateDeviceFirmware: picks the firmware file (the stored image or one the user
// chooses), checks it completely, asks, and runs the device's loader with the main window
// locked and the loader owning the device.
#include <QString>
#include <functional>

class QLineEdit;
class TClassDevice;
class TSkin;

// The firmware file dialog: returns the chosen file or "" when cancelled. Tests replace it.
using FirmwareFileChooser = std::function<QString(const QString& filter)>;
void SetFirmwareFileChooser(FirmwareFileChooser chooser);

// The dialog's filter: the device's description and its firmware file pattern, with the
// extension in both cases (file names are matched case-sensitively here).
QString FirmwareFileFilter(TClassDevice& device);

// 0 = the update ran, 1 = declined or a file that failed its checks, -1 = no file.
int UpdateDeviceFirmware(TClassDevice* device, QLineEdit* fileEdit, TSkin* skin, bool askFirst,
                         bool useStoredImage, QString progressName, QString captionName);
