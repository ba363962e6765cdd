#include "device/firmware_loader.h"

#include <QColor>
#include <QFileInfo>
#include <algorithm>
#include <array>

#include "core/byte_order.h"
#include "core/ui_text.h"
#include "device/device_base.h"
#include "host/host_services.h"
#include "platform/hid/hid_controller.h"
#include "platform/system/atomic_file.h"
#include "platform/system/paths.h"
#include "platform/ui/event_pump.h"

namespace {

constexpr std::size_t kKind5Report = 263;
constexpr int kTries = 101;
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

uint8_t Sum8(const uint8_t* bytes, std::size_t n) {
    uint8_t s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s = static_cast<uint8_t>(s + bytes[i]);
    return s;
}

// The device under update, still on the connection the run started on: a device that
// left and came back mid-image is a new enumeration and gets nothing more of this run.
struct Target {
    TClassDevice* device = nullptr;
    int32_t connection = 0;
    bool Alive() const {
        return device != nullptr && !plat::IsTerminating() && device->IsConnected() &&
               device->connectionCount == connection;
    }
};

// The status row on the status target, and in the log (the window may be hidden).
int Status(int row) {
    ShowStatusText(row);
    DebugLog(QStringLiteral("[Loader] %1").arg(GetLanguageText(row)));
    return row;
}

void Pause1ms() {
    plat::WaitUntil([] { return false; }, 1);
}

// One request and its answer; -1 when the device is gone or never answers. Requests
// start 2 ms apart (a slow bus eats into the spacing instead of adding to it); a mouse
// still busy with the last request answers the poll with another command and is asked
// again.
int Kind5Transaction(const Target& t, uint8_t command, uint16_t offset, uint8_t count,
                     const uint8_t* data, std::size_t dataLength) {
    if (!t.Alive())
        return -1;
    TClassDevice& d = *t.device;
    const uint8_t id = d.LoaderReportId();
    std::array<uint8_t, kKind5Report> request{};
    request[0] = id;
    request[1] = command;
    request[2] = command == 0x84 ? 0x32 : 0;
    core::PutU16LE(request.data() + 3, offset);
    request[5] = count;
    std::copy_n(data, std::min<std::size_t>(dataLength, 256), request.begin() + 6);
    request[262] = Sum8(request.data(), 262);

    bool sent = false;
    for (int i = 0; i < kTries && !sent; ++i) {
        plat::ProcessMessages();
        d.transferConnection = t.connection;
        if (!t.Alive() || !d.WaitTransferGap())
            return -1;
        const uint32_t started = plat::TickCount();
        sent = t.Alive() && d.hidDevice->SetFeature(request.data(), kKind5Report);
        d.lastTransferTick = started;
        if (!sent)
            Pause1ms();
    }
    if (!sent)
        return -1;
    if (command == 0x84) {
        SetLoaderMode(false);
        return 0;
    }
    for (int i = 0; i < kTries; ++i) {
        plat::ProcessMessages();
        d.transferConnection = t.connection;
        if (!t.Alive() || !d.WaitTransferGap())
            return -1;
        std::array<uint8_t, kKind5Report> answer{};
        answer[0] = id;
        answer[1] = static_cast<uint8_t>(command ^ 0xFF);
        const uint32_t started = plat::TickCount();
        const bool got = t.Alive() && d.hidDevice->GetFeature(answer.data(), kKind5Report);
        d.lastTransferTick = started;
        if (got && answer[0] == id && answer[1] == command)
            return answer[2];
        Pause1ms();
    }
    return -1;
}

// After the reset: the device leaves (or shows a new bus address), then the hot-plug
// handling checks it out again on its new enumeration.
bool WaitForReboot(TClassDevice& d, uint32_t bus, uint32_t limitMs) {
    const auto left = [&] {
        return plat::IsTerminating() || !d.IsConnected() || d.hidDevice->BusNumber() != bus;
    };
    if (!plat::WaitUntil(left, limitMs) || plat::IsTerminating())
        return false;
    return plat::WaitUntil(
               [&] {
                   return plat::IsTerminating() || (d.IsConnected() && d.settingsLoaded != 0 &&
                                                    d.hidDevice->BusNumber() != bus);
               },
               limitMs) &&
           !plat::IsTerminating();
}

}  // namespace

QString StoredFirmwareFile(TClassDevice& device) {
    if (device.firmwarePath.isEmpty())
        return {};
    const auto path = plat::JoinRelative(GetDataPath(), device.firmwarePath.toStdString());
    const QString file = QString::fromStdString(path.string());
    return QFileInfo(file).isFile() ? file : QString();
}

bool LoadFirmwareFile(TClassDevice& device, const QString& path, FirmwareFile& out,
                      QString* problem) {
    const auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        return false;
    };
    FirmwareFile file;
    file.path = path;
    const int kind = device.LoaderKind();
    const QString name = QFileInfo(path).fileName();
    int checksum = -1;
    if (!device.ParseFirmwareFileName(name, &file.version, &checksum))
        return fail(QStringLiteral("not a firmware file name of this device: %1").arg(name));
    if (file.version < device.MinFirmwareVersion() || file.version > device.MaxFirmwareVersion())
        return fail(QStringLiteral("version %1 outside the device's range").arg(file.version));

    const std::size_t limit = kind == 5 ? core::kKind5MaxSize : (8u << 20);
    auto bytes = plat::ReadWholeFile(path.toStdString(), limit);
    if (!bytes)
        return fail(QStringLiteral("cannot read a regular file of at most %1 bytes").arg(limit));

    if (kind == 5) {
        switch (core::CheckKind5Image(*bytes)) {
            case core::Kind5Problem::None:
                break;
            case core::Kind5Problem::TooShort:
                return fail(QStringLiteral("image too short"));
            case core::Kind5Problem::TooLong:
                return fail(QStringLiteral("image too long"));
            case core::Kind5Problem::LengthField:
                return fail(QStringLiteral("length field differs from the file size"));
        }
        file.bytes = std::move(*bytes);
    } else if (kind == 3 || kind == 4) {
        if (!core::HasHexExtension(path.toStdString()))
            return fail(QStringLiteral("not a HEX file"));
        std::string why;
        file.hex = core::DecodeIntelHex(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &why);
        if (!file.hex)
            return fail(QString::fromStdString(why));
        if (checksum != file.hex->sum)
            return fail(QStringLiteral("check value of the name differs from the image"));
        if (!core::CheckHexImage(*file.hex, kind, device.LoaderIdText().toStdString(),
                                 static_cast<uint16_t>(file.version), &why)) {
            return fail(QString::fromStdString(why));
        }
    } else {
        return fail(QStringLiteral("no loader for kind %1").arg(kind));
    }
    out = std::move(file);
    return true;
}

int CheckNordicFile(const QString& path) {
    DebugLog(QStringLiteral("Nordic_Loader_CheckFirmwareData"));
    DebugLog(QStringLiteral("LoadFile"));
    DebugLog(QStringLiteral("OpenFile %1").arg(path));
    const auto bytes = plat::ReadWholeFile(path.toStdString(), core::kKind5MaxSize);
    if (!bytes)
        return 0;
    DebugLog(QStringLiteral("OpenFile fileSize %1").arg(bytes->size()));
    if (core::CheckKind5Image(*bytes) != core::Kind5Problem::None)
        return 0;
    DebugLog(QStringLiteral("CheckFwData"));
    DebugLog(QStringLiteral("binSize %1").arg(core::GetU32LE(bytes->data() + 28)));
    return static_cast<int>(bytes->size());
}

int RunNordicLoader(const FirmwareFile& file) {
    DebugLog(QStringLiteral("Nordic_Loader_Download"));
    TClassDevice* d = GetUpdatingDevice();
    // The checks again, on the bytes about to be written.
    if (d == nullptr || !d->IsConnected() ||
        core::CheckKind5Image(file.bytes) != core::Kind5Problem::None) {
        return Status(223);
    }
    const Target t{d, d->connectionCount};
    const uint32_t bus = d->hidDevice->BusNumber();
    const std::size_t length = file.bytes.size();
    DebugLog(QStringLiteral("FW_UPDATE_STS_PROGRAM"));
    Status(224);

    const uint8_t pages = core::Kind5ErasePages(length);
    DebugLog(QStringLiteral("Erase Addr = 0x%1 page = %2").arg(0, 2, 16, QChar('0')).arg(pages));
    bool ok = Kind5Transaction(t, 0x81, 0, pages, nullptr, 0) == 0;

    if (ok) {
        DebugLog(QStringLiteral("==== MemoryWrite ===="), kBlue);
        SetProgressRange(0, static_cast<int>(length), 0);
        for (std::size_t offset = 0; ok && offset < length;) {
            const std::size_t n = std::min<std::size_t>(length - offset, 256);
            ok = Kind5Transaction(t, 0x82, static_cast<uint16_t>(offset),
                                  static_cast<uint8_t>(n / 4), file.bytes.data() + offset, n) == 0;
            if (ok) {
                offset += n;
                SetProgressPosition(static_cast<int>(offset));
            }
        }
        CompleteProgress();
    }
    if (ok) {
        DebugLog(QStringLiteral("==== CHECK CRC ===="), kBlue);
        ok = Kind5Transaction(t, 0x83, 0, 0, nullptr, 0) == 0;
    }
    if (ok) {
        DebugLog(QStringLiteral("====   CRC PASS   ===="), kBlue);
        ok = Kind5Transaction(t, 0x84, 0, 0, nullptr, 0) == 0;
        if (!ok)
            DebugLog(QStringLiteral("!! Dev Reset Fail !!"), kRed);
    }
    if (!ok)
        return Status(225);
    // The new firmware starts on a new enumeration; the run is done when it is back.
    Status(228);
    if (!WaitForReboot(*d, bus, kRebootWaitMs))
        return Status(229);
    DebugLog(QStringLiteral("[Loader] device back with firmware %1")
                 .arg(QString::fromStdU16String(
                     core::FormatVersion(static_cast<uint16_t>(d->firmwareVersion)))));
    return Status(230);
}

int RunFirmwareLoader(const FirmwareFile& file) {
    TClassDevice* d = GetUpdatingDevice();
    if (d == nullptr || d->LoaderKind() != 5)
        return Status(223);
    return RunNordicLoader(file);
}
