// The K8's stored firmware file and the version in firmware file names.
#include <QFileInfo>

#include "host/host_services.h"
#include "device/device_k8.h"

namespace {
const QString kStoredFirmwareName = QStringLiteral("CB4L17-004-APP-ENC-V18.bin");
const QString kStoredFirmwarePath =
    QStringLiteral("Firmware\\K8-CB4L17-004\\CB4L17-004-APP-ENC-V18.bin");
const QString kFirmwarePrefix = QStringLiteral("CB4L17-004-APP-ENC-V");
}  // namespace

bool TClassDeviceK8::ParseFirmwareFileName(const QString& fileName, int* version, int*) {
    if (fileName.isEmpty() || !fileName.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive)) {
        return false;
    }
    // Up to two hexadecimal digits after the fixed prefix, as "%2x" reads them.
    const QString rest = fileName.left(fileName.size() - 3);
    if (!rest.startsWith(kFirmwarePrefix))
        return false;
    int value = 0;
    int digits = 0;
    for (int i = kFirmwarePrefix.size(); i < rest.size() && digits < 2; ++i, ++digits) {
        const int d = QString(rest[i]).toInt(nullptr, 16);
        const bool isHex = rest[i].isDigit() || QStringLiteral("abcdefABCDEF").contains(rest[i]);
        if (!isHex)
            break;
        value = value * 16 + d;
    }
    if (digits == 0)
        return false;
    if (version)
        *version = value;
    DebugLog(QStringLiteral("ver %1").arg(value));
    return true;
}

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
