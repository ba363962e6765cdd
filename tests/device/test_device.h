/*
 * Gives the tests a concrete device whose hooks return fixed answers or follow public fields, and
 * count their calls. Tests set readSucceeds and tickReportId before polling and read the counters
 * afterwards.
 */
#pragma once
// A device class for the transport tests: takes the K8-like test model, accepts input
// report 4 with 63 data bytes, and loads "settings" without any transfer.
#include "device/device_base.h"
#include "platform/hid/hid_controller.h"

class TTestDevice : public TClassDevice {
public:
    TTestDevice(int vid = 0x1D57, int pid = 0x38D5) : TClassDevice(vid, pid) {}

    uint8_t OutputReportId() override { return 4; }
    uint8_t TickReportId() override { return tickReportId; }
    bool MatchDevice(plat::HidDevice* d) override {
        ++matchCalls;
        // 64 bytes are the report id plus 63 data bytes. An unplugged device is refused even if
        // its ids fit.
        return d->IsPluggedIn() && d->Attributes().VendorID == vendorId &&
               d->Attributes().ProductID == productId && d->Caps().OutputReportByteLength == 64;
    }
    bool HandleInputReport(uint8_t reportId, const uint8_t* data, uint16_t length) override {
        // Counted before the check, so a count of zero means the base class held the report back.
        ++inputCalls;
        (void)data;
        return reportId == 4 && length == 63;
    }
    bool ReadDeviceSettings() override {
        ++reads;
        // A failed read leaves settingsLoaded alone, so the object does not pass for ready.
        if (!readSucceeds)
            return false;
        settingsLoaded = 1;
        return true;
    }
    void ClearDeviceValues() override { ++clears; }
    void DeleteOwnFiles() override {}
    QString DeviceImageFile() override { return {}; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("Test"); }
    int LightSyncMask() override { return 0; }
    uint16_t MinFirmwareVersion() override { return 0; }
    // The limit is inclusive: 0x99 is accepted and 0x0100 is not.
    uint16_t MaxFirmwareVersion() override { return 0x99; }
    QString ProfileFileExtension() override { return QStringLiteral(".T"); }
    QString ProfileFileDescription() override { return QStringLiteral("Test Profile"); }
    bool SupportsFirmwareUpdate() override { return false; }
    int LoaderKind() override { return 0; }
    QString FirmwareFilePattern() override { return {}; }
    QString LoaderIdText() override { return {}; }
    bool ParseFirmwareFileName(const QString&, int*, int*) override { return false; }

    bool readSucceeds = true;
    // 0 switches the tick report off, so tests have to ask for it.
    uint8_t tickReportId = 0;
    int reads = 0;
    int clears = 0;
    int matchCalls = 0;
    int inputCalls = 0;
};
