#include "device/firmware_loader.h"

#include <QColor>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <span>

#include "core/byte_order.h"
#include "core/loader_reports.h"
#include "core/ui_text.h"
#include "device/device_base.h"
#include "host/host_services.h"
#include "platform/hid/hid_controller.h"
#include "platform/system/atomic_file.h"
#include "platform/system/paths.h"
#include "platform/ui/event_pump.h"

namespace {

// Bounds both the sends of one request and the polls for one answer, so a silent device ends a
// transaction instead of holding it forever.
constexpr int kTries = 101;
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// The device under update, still on the connection the run started on: a device that
// left and came back mid-image is a new enumeration and gets nothing more of this run.
struct Target {
    TClassDevice* device = nullptr;
    int32_t connection = 0;
    uint32_t failures = 0;  // of its HID device when the run began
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

// A failure row; the log also gets what the device said last when a transfer of this
// run failed.
int Failure(const Target& t, int row) {
    Status(row);
    const plat::HidDevice* h = t.device != nullptr ? t.device->hidDevice : nullptr;
    if (h != nullptr && h->FailureCount() != t.failures)
        DebugLog(QStringLiteral("[Loader] %1").arg(h->LastErrorText()), kRed);
    return row;
}

Target TargetOf(TClassDevice& d) {
    return Target{&d, d.connectionCount, d.hidDevice->FailureCount()};
}

// The condition never holds, so the wait runs to its limit of 1 ms.
void Pause1ms() {
    plat::WaitUntil([] { return false; }, 1);
}

// Sends a loader request as a feature report, retried; false when it could not be sent.
bool SendLoaderRequest(const Target& t, std::span<uint8_t> request) {
    TClassDevice& d = *t.device;
    for (int i = 0; i < kTries; ++i) {
        plat::ProcessMessages();
        d.transferConnection = t.connection;
        if (!t.Alive() || !d.WaitTransferGap())
            return false;
        const uint32_t started = plat::TickCount();
        // Asks Alive again because the device may have left during the gap wait, and hidDevice
        // must not be used for another connection.
        const bool sent = t.Alive() && d.hidDevice->SetFeature(
                                           request.data(), static_cast<uint16_t>(request.size()));
        // Stores the start of the transfer, also after a failed one, so the gap counts from start
        // to start.
        d.lastTransferTick = started;
        if (sent)
            return true;
        Pause1ms();
    }
    return false;
}

// One poll into `answer` (pre-set so that a stale buffer never matches): false when the
// device did not give a report, true when it did; -1 when the device is gone.
int PollLoaderAnswer(const Target& t, std::span<uint8_t> answer) {
    TClassDevice& d = *t.device;
    plat::ProcessMessages();
    d.transferConnection = t.connection;
    if (!t.Alive() || !d.WaitTransferGap())
        return -1;
    const uint32_t started = plat::TickCount();
    const bool got =
        t.Alive() && d.hidDevice->GetFeature(answer.data(), static_cast<uint16_t>(answer.size()));
    d.lastTransferTick = started;
    return got ? 1 : 0;
}

// One request and its answer; -1 when the device is gone or never answers, else what
// `accept` makes of the answer. Requests start 2 ms apart (a slow bus eats into the
// spacing instead of adding to it); a mouse still busy with the last request answers the
// poll with another command and is asked again. The reset has no answer.
template <std::size_t N, typename Accept>
int LoaderTransaction(const Target& t, const core::LoaderRequest<N>& request, Accept accept) {
    if (!t.Alive())
        return -1;
    auto bytes = request.Encode();
    if (!SendLoaderRequest(t, bytes))
        return -1;
    if (request.command == core::kLoaderReset) {
        SetLoaderMode(false);
        return 0;
    }
    for (int i = 0; i < kTries; ++i) {
        auto buffer = core::LoaderAnswer<N>::PollBuffer(request.reportId, request.command);
        const int got = PollLoaderAnswer(t, buffer);
        if (got < 0)
            return -1;
        const auto answer = core::LoaderAnswer<N>::Decode(buffer);
        if (got > 0 && answer.Answers(request.reportId, request.command))
            return accept(answer);
        Pause1ms();
    }
    return -1;
}

int Kind5Transaction(const Target& t, uint8_t command, uint16_t offset, uint8_t count,
                     std::span<const uint8_t> data = {}) {
    const auto request =
        core::Kind5LoaderRequest::Make(t.device->LoaderReportId(), command, offset, count, data);
    return LoaderTransaction(t, request,
                             [](const core::Kind5LoaderAnswer& answer) { return answer.status; });
}

// After the reset: the device leaves (or shows a new bus address), then the hot-plug
// handling checks it out again on its new enumeration.
bool WaitForReboot(TClassDevice& d, uint32_t bus, uint32_t limitMs) {
    // A new bus number counts as having left, because a quick return could fall between two looks
    // at IsConnected. The limit holds for each of the two waits, so with 50000 ms the whole call
    // can take about 100 seconds.
    const auto left = [&] {
        return plat::IsTerminating() || !d.IsConnected() || d.hidDevice->BusNumber() != bus;
    };
    if (!plat::WaitUntil(left, limitMs) || plat::IsTerminating())
        return false;
    // Being connected is not enough: settingsLoaded must be set as well, which shows that the
    // device was read again. Termination also ends the wait, so it is tested once more afterwards
    // to turn that case into false.
    return plat::WaitUntil(
               [&] {
                   return plat::IsTerminating() || (d.IsConnected() && d.settingsLoaded != 0 &&
                                                    d.hidDevice->BusNumber() != bus);
               },
               limitMs) &&
           !plat::IsTerminating();
}

constexpr std::size_t kHexReport = core::HexLoaderRequest::kSize;

// A HEX-loader request and its answer: the answer must echo the request and carry a
// right checksum. A verify answer whose bytes differ from the image gives 3.
int HexTransaction(const Target& t, uint8_t command, uint16_t address, uint8_t mode,
                   std::span<const uint8_t> data = {}, const core::HexImage* image = nullptr) {
    const auto request =
        core::HexLoaderRequest::Make(t.device->LoaderReportId(), command, address, mode, data);
    return LoaderTransaction(t, request, [&](const core::HexLoaderAnswer& answer) -> int {
        if (!answer.Echoes(request))
            return -1;
        if (command == core::kLoaderCheck && image != nullptr && mode <= answer.data.size() &&
            std::size_t{address} + mode <= core::HexImage::kSize &&
            !std::equal(answer.data.begin(), answer.data.begin() + mode,
                        image->bytes.begin() + address)) {
            return 3;
        }
        return answer.status;
    });
}

bool HexEnter(const Target& t, int kind) {
    TClassDevice& d = *t.device;
    const auto& unlock = core::HexUnlockForKind(kind);
    for (int row = 0; row < 9; ++row) {
        std::array<uint8_t, 8> report{};
        if (row == 0)
            report = unlock.header;
        else
            std::copy_n(unlock.table.begin() + (row - 1) * 8, 8, report.begin());
        report[0] = d.LoaderUnlockReportId();
        d.transferConnection = t.connection;
        if (!t.Alive() || !d.WaitTransferGap())
            return false;
        const bool ok = d.hidDevice->SetFeature(report.data(), report.size());
        d.MarkTransfer();
        if (!ok)
            return false;
    }
    return HexTransaction(t, core::kLoaderEnter, 0, 0) == 0;
}

// Writes (0x82) or verifies (0x83) the program from the base to its last address.
bool HexPass(const Target& t, const core::HexImage& image, int kind, uint8_t command) {
    const std::size_t b = core::HexLayoutForKind(kind).base;
    const std::size_t n = core::HexImageEnd(image, kind) - b + 1;
    SetProgressRange(0, static_cast<int>(n), 0);
    std::size_t shown = 0;
    bool ok = true;
    for (std::size_t done = 0; ok && done < n;) {
        const std::size_t len = std::min<std::size_t>(128, n - done);
        const auto data = command == core::kLoaderWrite
                              ? std::span<const uint8_t>(image.bytes).subspan(b + done, len)
                              : std::span<const uint8_t>();
        ok = HexTransaction(t, command, static_cast<uint16_t>(b + done), static_cast<uint8_t>(len),
                            data, &image) == 0;
        done += ok ? len : 0;
        if (done - shown >= 1024) {
            shown = done;
            SetProgressPosition(static_cast<int>(done));
        }
    }
    CompleteProgress();
    return ok;
}

bool HexErase(const Target& t, const core::HexImage& image, int kind) {
    const uint16_t end = core::HexImageEnd(image, kind);
    uint8_t units[2] = {};
    if (kind == 3) {
        units[0] = static_cast<uint8_t>((end - 0x7FFF) >> 7);
        return HexTransaction(t, core::kLoaderErase, 0x8000, 1, std::span(units, 1)) == 0;
    }
    core::PutU16LE(units, static_cast<uint16_t>((end - 0x23FF) >> 7));
    return HexTransaction(t, core::kLoaderErase, 0x2400, 2, units) == 0;
}

}  // namespace

QString StoredFirmwareFile(TClassDevice& device) {
    if (device.firmwarePath.isEmpty())
        return {};
    const auto path = plat::JoinRelative(GetDataPath(), device.firmwarePath.toStdString());
    QString file = QString::fromStdString(path.string());
    if (!QFileInfo(file).isFile())
        return {};
    // Every check that needs no device, before anything is offered as an update: a
    // damaged image is never shown as one.
    FirmwareFile checked;
    QString problem;
    if (!LoadFirmwareFile(device, file, checked, &problem)) {
        DebugLog(QStringLiteral("[Update] stored firmware %1 not offered: %2").arg(file, problem));
        return {};
    }
    return file;
}

bool LoadFirmwareFile(TClassDevice& device, const QString& path, FirmwareFile& out,
                      QString* problem) {
    const auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        return false;
    };
    // Filled locally and moved to out only after the last check, so a refused file leaves out as
    // it was.
    FirmwareFile file;
    file.path = path;
    const int kind = device.LoaderKind();
    const QString name = QFileInfo(path).fileName();
    int checksum = -1;
    // Name and version are checked before the file is opened. The check value matters for the HEX
    // kinds only, where it must equal the sum of the decoded image.
    if (!device.ParseFirmwareFileName(name, &file.version, &checksum))
        return fail(QStringLiteral("not a firmware file name of this device: %1").arg(name));
    if (file.version < device.MinFirmwareVersion() || file.version > device.MaxFirmwareVersion())
        return fail(QStringLiteral("version %1 outside the device's range").arg(file.version));

    // A HEX file is text and longer than the image it describes, so it gets its own limit of 8
    // MiB.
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

// An unreadable file and an image that fails the check both give 0; only the log tells them apart,
// as "OpenFile fileSize" appears just for a file that was read.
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
    const Target t = TargetOf(*d);
    const std::size_t length = file.bytes.size();
    DebugLog(QStringLiteral("FW_UPDATE_STS_PROGRAM"));
    Status(224);

    const uint8_t pages = core::Kind5ErasePages(length);
    DebugLog(QStringLiteral("Erase Addr = 0x%1 page = %2").arg(0, 2, 16, QChar('0')).arg(pages));
    bool ok = Kind5Transaction(t, core::kLoaderErase, 0, pages) == 0;

    if (ok) {
        DebugLog(QStringLiteral("==== MemoryWrite ===="), kBlue);
        SetProgressRange(0, static_cast<int>(length), 0);
        for (std::size_t offset = 0; ok && offset < length;) {
            const std::size_t n = std::min<std::size_t>(length - offset, 256);
            ok = Kind5Transaction(t, core::kLoaderWrite, static_cast<uint16_t>(offset),
                                  static_cast<uint8_t>(n / 4),
                                  std::span(file.bytes).subspan(offset, n)) == 0;
            if (ok) {
                offset += n;
                SetProgressPosition(static_cast<int>(offset));
            }
        }
        CompleteProgress();
    }
    if (ok) {
        DebugLog(QStringLiteral("==== CHECK CRC ===="), kBlue);
        ok = Kind5Transaction(t, core::kLoaderCheck, 0, 0) == 0;
    }
    if (ok) {
        DebugLog(QStringLiteral("====   CRC PASS   ===="), kBlue);
        ok = Kind5Transaction(t, core::kLoaderReset, 0, 0) == 0;
        if (!ok)
            DebugLog(QStringLiteral("!! Dev Reset Fail !!"), kRed);
    }
    // The new firmware starts on a new enumeration, which the hot-plug handling takes
    // in like any other arrival; nothing waits for it here.
    return ok ? Status(230) : Failure(t, 225);
}

int RunHexLoader(const FirmwareFile& file, int kind) {
    TClassDevice* d = GetUpdatingDevice();
    if (d == nullptr || !d->IsConnected() || !file.hex ||
        d->hidDevice->Caps().FeatureReportByteLength < kHexReport) {
        return Status(223);
    }
    const Target t = TargetOf(*d);
    const uint32_t bus = d->hidDevice->BusNumber();
    bool inLoader = false;
    bool ok = false;
    int row = 223;
    for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
        if (!inLoader)
            row = Status(222);
        if (inLoader || HexEnter(t, kind)) {
            inLoader = true;
            row = Status(224);
            ok = HexErase(t, *file.hex, kind) && HexPass(t, *file.hex, kind, 0x82);
            if (!ok)
                row = Failure(t, 225);
        } else {
            row = Failure(t, 223);
        }
        if (ok) {
            row = Status(226);
            ok = HexPass(t, *file.hex, kind, core::kLoaderCheck);
            if (!ok)
                row = Failure(t, 227);
        }
        if (plat::IsTerminating() || !t.Alive())
            break;
    }
    if (!ok)
        return row;
    Status(228);
    bool sent = false;
    for (int i = 0; i < 5 && !sent && t.Alive(); ++i) {
        plat::ProcessMessages();
        plat::WaitUntil([] { return false; }, 10);
        sent = HexTransaction(t, core::kLoaderReset, 0, 0) == 0;
    }
    const uint32_t limit = kind == 4 ? 60000 : kRebootWaitMs;
    return sent && WaitForReboot(*d, bus, limit) ? Status(230) : Failure(t, 229);
}

// Goes by the kind of the device being updated, not by the file, so the file must have been loaded
// for this same device. An unknown kind gives row 223 and sends nothing.
int RunFirmwareLoader(const FirmwareFile& file) {
    TClassDevice* d = GetUpdatingDevice();
    if (d == nullptr)
        return Status(223);
    if (d->LoaderKind() == 3 || d->LoaderKind() == 4)
        return RunHexLoader(file, d->LoaderKind());
    if (d->LoaderKind() != 5)
        return Status(223);
    return RunNordicLoader(file);
}
