#pragma once
// Firmware files and the loaders that write them. A file is read once, every check of
// name, version, size and content runs on those bytes, and the loader writes the same
// bytes: nothing is erased or written for a file that fails a check.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/firmware_image.h"

class TClassDevice;

struct FirmwareFile {
    QString path;
    int version = -1;                   // from the file name
    std::vector<uint8_t> bytes;         // kind 5: the image as it is written
    std::optional<core::HexImage> hex;  // kinds 3 and 4
};

// The stored image of a device in the data folder; empty when the program holds none or
// the one it holds fails a check of LoadFirmwareFile (logged).
QString StoredFirmwareFile(TClassDevice& device);

// Reads path (a regular file only, never blocking on a pipe) and checks it for the
// device's loader kind. False with the reason for the debug log; nothing is sent.
bool LoadFirmwareFile(TClassDevice& device, const QString& path, FirmwareFile& out,
                      QString* problem = nullptr);

// The kind-5 file check: the file's length when it is a loadable image, else 0.
int CheckNordicFile(const QString& path);

// Run the update of GetUpdatingDevice() with a file that LoadFirmwareFile accepted and
// report through status texts; the result is the last status row shown (230 = done).
int RunNordicLoader(const FirmwareFile& file);
int RunHexLoader(const FirmwareFile& file, int kind);  // kinds 3 and 4
int RunFirmwareLoader(const FirmwareFile& file);

// How long the HEX loaders wait for the device to leave and to return after its reboot.
inline constexpr uint32_t kRebootWaitMs = 50000;
