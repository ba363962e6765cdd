// The K8's stored firmware file and the version in firmware file names.
#include <QFileInfo>

#include "core/firmware_image.h"
#include "device/device_k8.h"
#include "host/host_services.h"

namespace {
const QString kStoredFirmwareName = QStringLiteral("CB4L17-004-APP-ENC-V18.bin");
// Relative to the data folder; StoredFirmwareFile joins the two and checks that the file is there.
const QString kStoredFirmwarePath =
    QStringLiteral("Firmware\\K8-CB4L17-004\\CB4L17-004-APP-ENC-V18.bin");
const QString kFirmwarePrefix = QStringLiteral("CB4L17-004-APP-ENC-V");
}  // namespace

// The digits are read as hexadecimal, so "V18" gives 0x18, which is 24. The third argument stays
// unwritten because these names carry no check value.
bool TClassDeviceK8::ParseFirmwareFileName(const QString& fileName, int* version, int*) {
    // The fixed prefix, up to two hexadecimal digits, ".bin" in any case, nothing else.
    const auto parsed = core::ParseFirmwareFileVersion(fileName.toStdString(),
                                                       kFirmwarePrefix.toStdString(), "bin");
    if (!parsed)
        return false;
    if (version)
        *version = *parsed;
    DebugLog(QStringLiteral("ver %1").arg(*parsed));
    return true;
}

// Takes the version from the stored file's name alone, without opening the file. A name that does
// not parse, or a version outside the device's range, leaves the result to the base class.
void TClassDeviceK8::ResetFirmwareInfo() {
    int version = -1;
    if (ParseFirmwareFileName(kStoredFirmwareName, &version, nullptr) &&
        version >= MinFirmwareVersion() && version <= MaxFirmwareVersion()) {
        firmwareFileVersion = version;
        firmwarePath = kStoredFirmwarePath;
        DebugLog(QStringLiteral("%1 ver %2").arg(firmwarePath).arg(version));
        return;
    }
    TClassDevice::ResetFirmwareInfo();
    DebugLog(
        QStringLiteral("%1, \"%2\" define Error!!!").arg(QStringLiteral(" "), kStoredFirmwareName));
}
