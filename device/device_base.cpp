/*
 * Holds the behaviour that device classes share: finding and losing the HID device, spacing
 * transfers, matching answers to commands, and defaults for the hooks a device class overrides.
 * PollConnection checks a device out, counts the connection and has the settings read. Each
 * transfer passes TransferGuard, which notes the connection count, and then WaitTransferGap, which
 * gives up if that count has changed. SendCommand then waits for lastEcho, which
 * DeliverInputReport sets, so input reports must be delivered during that wait.
 */
#include "device/device_base.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "core/ui_text.h"
#include "device/device_page_view.h"
#include "host/host_services.h"
#include "platform/hid/hid_controller.h"
#include "platform/ui/event_pump.h"

namespace {

const PageEntry kBasePageTable[] = {{87, 87}, {88, 88}, {89, 89}};

void ClearLinkedPaths(char16_t (&paths)[TClassDevice::kProfileCount][TClassDevice::kPathLength]) {
    for (auto& p : paths)
        std::fill(std::begin(p), std::end(p), u'\0');
}

}  // namespace

// Marking a transfer here makes the first real one keep the gap too, counted from construction.
TClassDevice::TClassDevice(int vendorId_, int productId_)
    : vendorId(vendorId_), productId(productId_), firmwareLines(new QStringList) {
    MarkTransfer();
}

TClassDevice::~TClassDevice() {
    FreePages();
    delete firmwareLines;
}

void TClassDevice::ClearDeviceValues() {}
// False makes PollConnection give the device back and return -100, so a device class must override
// this to be usable.
bool TClassDevice::ReadDeviceSettings() {
    return false;
}
// False tells DeliverInputReport to leave lastEcho alone, so a command waiting for this report
// goes on waiting until its timeout.
bool TClassDevice::HandleInputReport(uint8_t, const uint8_t*, uint16_t) {
    return false;
}

void TClassDevice::ResetFirmwareInfo() {
    firmwareFileVersion = -1;
    firmwarePath.clear();
    firmwareData = nullptr;
    firmwareDataLength = 0;
}

uint8_t TClassDevice::LoaderUnlockReportId() {
    return 0;
}
uint8_t TClassDevice::LoaderReportId() {
    return 0;
}
// Id 0 stands for no such report, and SendTickReport then sends nothing.
uint8_t TClassDevice::TickReportId() {
    return 0;
}
bool TClassDevice::MatchDevice(plat::HidDevice*) {
    return false;
}
int TClassDevice::MapProfileIndex(int profile) {
    return profile;
}
void TClassDevice::ProfileShown(int) {}
int TClassDevice::MapPageIndex(int page) {
    return page;
}
void TClassDevice::PageShown(int) {}

void TClassDevice::WindowShown() {
    if (!IsVirtual() && !IsConnected())
        return;
    ShowProfile(activeProfile);
}

void TClassDevice::DiscardChanges(bool) {}

void TClassDevice::ApplySettings(bool adoptShown) {
    if (adoptShown)
        appliedProfile = shownProfile;
}

void TClassDevice::ResetShownProfile() {}
bool TClassDevice::IsForeignProfileFile(const QString&) {
    return true;
}
bool TClassDevice::TransferProfile(bool, int, const QString&) {
    return false;
}
core::MacroRecord* TClassDevice::GetButtonRecord(int, int) {
    return nullptr;
}
char16_t* TClassDevice::GetLaunchPath(int, uint8_t*, int) {
    return nullptr;
}
char16_t* TClassDevice::GetSendText(int, uint8_t*, int) {
    return nullptr;
}

// The out pointer is cleared even though there is no name, so that the caller does not go on with
// an old path.
char16_t* TClassDevice::GetProfileName(int, char16_t** outLinkedPath) {
    if (outLinkedPath != nullptr)
        *outLinkedPath = nullptr;
    return nullptr;
}

int TClassDevice::GetPageTable(const PageEntry** out) {
    if (out != nullptr)
        *out = kBasePageTable;
    return static_cast<int>(std::size(kBasePageTable));
}

// On a match the result is appliedProfile, not the index passed in; that index only selects the
// linked path to compare.
int TClassDevice::FindLinkedProfile(int profile, const char16_t* path) {
    if (profile < 0 || profile >= kProfileCount || path == nullptr)
        return -1;
    const QString linked = QString::fromUtf16(linkedPaths[profile]);
    // An empty slot links no program.
    if (linked.isEmpty())
        return -1;
    return linked.compare(QString::fromUtf16(path), Qt::CaseInsensitive) == 0 ? appliedProfile : -1;
}

int TClassDevice::CreatePages(const QString&, QWidget*, int, int) {
    FreePages();
    currentPage = 0;
    return 1;
}

void TClassDevice::ApplyLanguage() {}
void TClassDevice::WindowMoved() {}
void TClassDevice::SendLightSyncData(const uint8_t*, int, uint8_t) {}
void TClassDevice::PreviewColor(core::ColorChoice*) {}
bool TClassDevice::SupportsLightSync() {
    return true;
}
bool TClassDevice::HasMouseFunctions() {
    return true;
}
bool TClassDevice::HasDpiFunctions() {
    return true;
}
bool TClassDevice::HasReportRateFunctions() {
    return true;
}
bool TClassDevice::HasShiftFunction() {
    return false;
}
QString TClassDevice::FirmwareFileDescription() {
    return QStringLiteral("Hex file");
}

bool TClassDevice::MatchesRawInputDevice(uint16_t vid, uint16_t pid) {
    return vid == vendorId && pid == productId;
}

bool TClassDevice::WantsRawInput() {
    return false;
}
uint8_t TClassDevice::ButtonEventCode() {
    return 0;
}
uint8_t TClassDevice::BatteryEventCode() {
    return 0;
}

void TClassDevice::MarkTransfer() {
    lastTransferTick = plat::TickCount();
}

// A negative vendor or product id makes the device virtual by itself, so SetVirtual(false) does
// not turn such a device into a real one.
bool TClassDevice::IsVirtual() const {
    return virtualDevice != 0 || vendorId < 0 || productId < 0;
}

void TClassDevice::SetVirtual(bool on) {
    virtualDevice = on ? 1 : 0;
    ResetFirmwareInfo();
}

bool TClassDevice::IsConnected() const {
    return hidDevice != nullptr && hidDevice->IsPluggedIn() && hidDevice->IsCheckedOut();
}

// The device being updated counts as available even while it is disconnected. During an update
// requireLoaded has no effect; otherwise it also asks for loaded settings.
bool TClassDevice::IsAvailable(bool requireLoaded) const {
    const bool updating = IsFirmwareUpdating();
    if ((updating && GetUpdatingDevice() == this) || IsVirtual() || IsConnected()) {
        if (updating || !requireLoaded)
            return true;
        return settingsLoaded != 0;
    }
    return false;
}

// Must run before WaitTransferGap, because the count noted here is what shows later that the
// device was lost and connected again in the meantime.
bool TClassDevice::TransferGuard() {
    transferConnection = connectionCount;
    if (firmwareAccepted == 0)
        return false;
    // The firmware loader owns the HID device while it runs.
    if (GetUpdatingDevice() == this && IsLoaderMode())
        return false;
    return IsConnected();
}

// The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x00000010
// it gives 32 ms.
bool TClassDevice::WaitTransferGap() {
    const auto waiting = [this] {
        return !plat::IsTerminating() && IsConnected() && transferConnection == connectionCount &&
               static_cast<uint32_t>(plat::TickCount() - lastTransferTick) < kTransferGapMs;
    };
    // Checked again after each wait, since another transfer may have moved lastTransferTick
    // meanwhile, and then a new gap has to pass.
    while (waiting()) {
        const uint32_t elapsed = plat::TickCount() - lastTransferTick;
        plat::WaitUntil([&] { return !waiting(); }, kTransferGapMs - elapsed);
    }
    ++transfersStarted;
    // The wait can also end because the connection was lost or replaced, so the caller may touch
    // hidDevice only when this is true.
    return transferConnection == connectionCount && IsConnected();
}

bool TClassDevice::SendCommand(uint8_t command, uint16_t value, const uint8_t* payload,
                               uint32_t length) {
    const TransferScope scope(transferDepth_);
    busy = 1;
    bool result = false;
    if (hidDevice != nullptr && length <= kMaxCommandPayload && TransferGuard()) {
        const uint32_t reportLength = hidDevice->Caps().OutputReportByteLength;
        // The report is built in 256 bytes; a device with longer output reports gets the
        // rest as zeros.
        std::vector<uint8_t> buffer(std::max<uint32_t>(256, reportLength), 0);
        // Layout: report id, command, value with the low byte first, payload length, then the
        // payload from byte 5. A value of 0x0102 is sent as 02 01.
        buffer[0] = OutputReportId();
        buffer[1] = command;
        buffer[2] = static_cast<uint8_t>(value);
        buffer[3] = static_cast<uint8_t>(value >> 8);
        buffer[4] = static_cast<uint8_t>(length);
        if (payload != nullptr && length > 0)
            std::memcpy(buffer.data() + 5, payload, length);
        // No one-byte command equals this value, so an earlier answer cannot pass for the new one.
        // It has to be set before the write, as the answer may come right after it.
        lastEcho = 0xFFFFFFFF;
        bool written = false;
        if (WaitTransferGap() && reportLength > 0) {
            uint32_t count = 0;
            written =
                hidDevice->WriteFile(buffer.data(), reportLength, count) && count == reportLength;
        }
        // Marked after a failed write as well, so that a retry keeps the gap.
        MarkTransfer();
        if (written) {
            plat::WaitUntil(
                [this, command] {
                    return plat::IsTerminating() || transferConnection != connectionCount ||
                           !IsConnected() || lastEcho == command;
                },
                kAnswerTimeoutMs);
            // The wait also ends on timeout, program end or a lost device, so success is decided
            // anew: the same connection and the echo of this very command.
            result = transferConnection == connectionCount && lastEcho == command;
        }
    }
    transferConnection = connectionCount;
    busy = 0;
    return result;
}

// The buffer has one extra byte in front for the report id, and the caller gets the data without
// it. An answer under another id is a failure and leaves data unchanged; a null data only tests
// the reading.
bool TClassDevice::GetFeatureReport(uint8_t reportId, uint8_t* data, uint16_t length) {
    if (length == 0)
        return false;
    const TransferScope scope(transferDepth_);
    bool ok = false;
    if (TransferGuard()) {
        std::vector<uint8_t> buffer(static_cast<std::size_t>(length) + 1, 0);
        buffer[0] = reportId;
        ok = WaitTransferGap() && hidDevice->GetFeature(buffer.data(), length + 1u) &&
             buffer[0] == reportId;
        if (ok && data != nullptr)
            std::memcpy(data, buffer.data() + 1, length);
        MarkTransfer();
    }
    transferConnection = connectionCount;
    return ok;
}

bool TClassDevice::SetFeatureReport(uint8_t reportId, const uint8_t* data, uint16_t length) {
    if (length == 0 || data == nullptr)
        return false;
    const TransferScope scope(transferDepth_);
    bool ok = false;
    if (TransferGuard()) {
        std::vector<uint8_t> buffer(static_cast<std::size_t>(length) + 1, 0);
        buffer[0] = reportId;
        std::memcpy(buffer.data() + 1, data, length);
        ok = WaitTransferGap() && hidDevice->SetFeature(buffer.data(), length + 1u);
        MarkTransfer();
    }
    transferConnection = connectionCount;
    return ok;
}

bool TClassDevice::DeliverInputReport(plat::HidDevice* source, uint8_t reportId,
                                      const uint8_t* data, uint16_t length) {
    if (plat::IsTerminating() || firmwareAccepted == 0)
        return false;
    if (source == nullptr || source != hidDevice || !IsConnected())
        return false;
    if (!HandleInputReport(reportId, data, length))
        return false;
    // Set after the handler has run, so that when SendCommand sees its echo, the contents of the
    // answer have already been processed.
    if (data != nullptr && length > 0)
        lastEcho = data[0];
    return true;
}

bool TClassDevice::SendTickReport() {
    const uint8_t id = TickReportId();
    if (id == 0)
        return false;
    uint8_t tick[4];
    // Four bytes, lowest first: tick 0x01020304 goes out as 04 03 02 01.
    core::PutU32LE(tick, plat::TickCount());
    return SetFeatureReport(id, tick, 4);
}

// Returns 1 after a successful settings read, -1 when the device was lost and no other took its
// place, -100 when settings are not loaded or could not be read, and 0 when nothing changed.
int TClassDevice::PollConnection() {
    if (plat::IsTerminating())
        return 0;
    plat::HidController* controller = GetHidController();
    bool lost = false;
    if (hidDevice != nullptr) {
        if (settingsLoaded == 0 && hidDevice->IsCheckedOut() && hidDevice->IsPluggedIn()) {
            ResetState();
            return -100;
        }
        if (hidDevice->IsCheckedOut() && !hidDevice->IsPluggedIn()) {
            if (controller != nullptr) {
                controller->CheckIn(&hidDevice);
            } else {
                hidDevice = nullptr;
            }
            ResetState();
            lost = true;
        }
    }
    if (hidDevice != nullptr)
        return lost ? -1 : 0;

    // This also runs right after a loss, so a replacement found at once gives 1 and the loss is
    // not reported separately.
    if (controller != nullptr) {
        controller->CheckOutByCallback(
            &hidDevice, [this](plat::HidDevice* device) { return MatchDevice(device); });
    }

    int result = lost ? -1 : 0;
    if (IsVirtual() && connectedOnce == 0)
        result = 1;
    if (!IsVirtual() && !IsConnected())
        return result;

    if (IsConnected()) {
        // The new count makes transfers begun on the earlier connection fail their comparison
        // instead of going on with this device.
        ++connectionCount;
        MarkTransfer();
        busy = 0;
        firmwareVersion = hidDevice->Attributes().VersionNumber;
        productName = hidDevice->ProductName();
        // Outside the supported range the device stays checked out, but TransferGuard and
        // DeliverInputReport refuse all traffic with it.
        firmwareAccepted =
            (MinFirmwareVersion() <= firmwareVersion && firmwareVersion <= MaxFirmwareVersion())
                ? 1
                : 0;
        ResetFirmwareInfo();
        DebugLog(QStringLiteral("[Device] %1 connected, firmware %2")
                     .arg(productName, QString::fromStdU16String(core::FormatVersion(
                                           static_cast<uint16_t>(firmwareVersion)))));
    } else if (hidDevice == nullptr) {
        firmwareAccepted = 1;
    }
    // Cleared before the read, so that links of an earlier device cannot stay beside the new
    // settings.
    ClearLinkedPaths(linkedPaths);

    const uint32_t transfersBefore = transfersStarted;
    const bool read = ReadDeviceSettings();
    if (read && IsConnected()) {
        char mark[64];
        std::snprintf(mark, sizeof mark, "device read: %u transfers, %u ms apart",
                      static_cast<unsigned>(transfersStarted - transfersBefore),
                      static_cast<unsigned>(kTransferGapMs));
        StartupMark(mark);
    }
    // The device is given back after a failed read, so that a later poll can check it out and try
    // again.
    if (!read) {
        if (hidDevice != nullptr) {
            if (controller != nullptr) {
                controller->CheckIn(&hidDevice);
            } else {
                hidDevice = nullptr;
            }
        }
        ResetState();
        return -100;
    }
    if (IsConnected())
        SendTickReport();
    connectedOnce = 1;
    return 1;
}

// Drops what belonged to the device, for a loss as well as a failed read. connectionCount and the
// shown and applied profiles stay. With settingsLoaded at 0, IsAvailable(true) refuses the device
// outside an update.
void TClassDevice::ResetState() {
    firmwareVersion = -1;
    productName.clear();
    settingsLoaded = 0;
    busy = 0;
    updateSkipped = 1;
    updateAvailable = 0;
    firmwareDataStale = 0;
    if (firmwareLines != nullptr)
        firmwareLines->clear();
    ResetFirmwareInfo();
    ClearLinkedPaths(linkedPaths);
    ClearDeviceValues();
    MarkTransfer();
}

// Returns the mapped index even when it is out of range; shownProfile then stays and ProfileShown
// is not called.
int TClassDevice::ShowProfile(int profile) {
    const int p = MapProfileIndex(profile);
    if (p >= 0 && p < kProfileCount) {
        shownProfile = p;
        ProfileShown(p);
    }
    return p;
}

// Asks the virtual GetPageTable on each call, so a device class with its own table needs no change
// here. The entry belongs to that table and must not be freed.
const PageEntry* TClassDevice::GetPageEntry(int i) {
    const PageEntry* table = nullptr;
    const int count = GetPageTable(&table);
    if (table == nullptr || i < 0 || i >= count)
        return nullptr;
    return &table[i];
}

int TClassDevice::GetPageTabRow(int i) {
    const PageEntry* e = GetPageEntry(i);
    return e != nullptr ? e->tabCaptionRow : -1;
}

int TClassDevice::GetPageCaptionRow(int i) {
    const PageEntry* e = GetPageEntry(i);
    return e != nullptr ? e->pageCaptionRow : -1;
}

namespace {

// The fallback is taken only when the display name is blank and the fallback is not empty;
// otherwise the name is returned untrimmed, even if blank.
QString NameOr(TClassDevice* device, const QString& fallback) {
    QString name;
    device->GetDisplayName(name);
    return name.trimmed().isEmpty() && !fallback.isEmpty() ? fallback : name;
}

}  // namespace

QString DeviceCaptionName(TClassDevice* device) {
    return device == nullptr ? QString() : NameOr(device, device->ProductTitle());
}

QString DeviceSelectorName(TClassDevice* device) {
    if (device == nullptr)
        return QString();
    const QString model = device->ModelTitle();
    // The order is display name, model title, product title, while DeviceCaptionName leaves out
    // the model.
    return NameOr(device, model.isEmpty() ? device->ProductTitle() : model);
}
