/*
 * Logs the output reports it is given and, depending on the echo mode, answers with an input
 * report from inside the write, later from a timer, or not at all. Feature writes are logged too,
 * while feature reads are filled with a pattern computed from the report id, so a test can predict
 * every byte. Tests set the public fields before the traffic they want to shape and read the logs
 * afterwards. Delayed answers arrive only while a Qt event loop runs.
 */
#pragma once
// Shared by the HID and device tests: a K8-like test device model whose answers a test
// can shape, and a temporary socket path.
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "platform/ui/event_pump.h"
#include "sim/device_model.h"

// Vendor interface like the K8 mouse's: report 4 in and out (63 bytes each), feature
// reports 19 (30), 32 (48), 64 (1), 65 (4), 66 (260).
inline std::vector<uint8_t> VendorDescriptor(uint16_t usagePage = 0xFF03) {
    // The usage page goes in low byte first: 0xFF03 becomes 03 FF.
    const uint8_t lo = static_cast<uint8_t>(usagePage), hi = static_cast<uint8_t>(usagePage >> 8);
    return {0x06, lo,   hi,   0x0A, 0x03, 0xFF, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x85,
            0x04, 0x75, 0x08, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0x85,
            0x13, 0x95, 0x1E, 0x09, 0x01, 0xB1, 0x02, 0x85, 0x20, 0x95, 0x30, 0x09, 0x01, 0xB1,
            0x02, 0x85, 0x40, 0x95, 0x01, 0x09, 0x01, 0xB1, 0x02, 0x85, 0x41, 0x95, 0x04, 0x09,
            0x01, 0xB1, 0x02, 0x85, 0x42, 0x96, 0x04, 0x01, 0x09, 0x01, 0xB1, 0x02, 0xC0};
}

class EchoModel : public sim::DeviceModel {
public:
    // ShortReport drops the last byte of the answer (63 instead of 64), and OtherReportId sends
    // full length under id 5 instead of 4.
    enum class Echo { Immediate, Delayed, None, ShortReport, OtherReportId };

    EchoModel(uint16_t vid = 0x1D57, uint16_t pid = 0x38D5, uint16_t version = 0x0099) {
        identity_.vendorId = vid;
        identity_.productId = pid;
        identity_.versionNumber = version;
        identity_.busAddress = 0x00010002;
        identity_.productName = "Test Mouse";
        identity_.reportDescriptor = VendorDescriptor();
    }

    const sim::DeviceIdentity& Identity() const override { return identity_; }
    uint32_t TickIntervalMs() const override { return 0; }

    int WriteOutput(std::span<const uint8_t> report) override {
        writes.emplace_back(report.begin(), report.end());
        writeTicks.push_back(plat::TickCount());
        // The byte after the report id is echoed back: a report starting 04 21 is answered by 04
        // 21 and 62 zeros. A report without that byte is answered with command 0.
        const uint8_t command = report.size() > 1 ? report[1] : 0;
        std::vector<uint8_t> answer(64, 0);
        answer[0] = 4;
        answer[1] = command;
        switch (echo) {
            case Echo::Immediate:
                EmitInput(answer);
                break;
            case Echo::Delayed:
                // The answer is captured by copy because the local is gone when the timer fires.
                // The model is captured by pointer and must outlive the delay.
                QTimer::singleShot(static_cast<int>(echoDelayMs), Qt::PreciseTimer,
                                   [this, answer] { EmitInput(answer); });
                break;
            case Echo::None:
                break;
            case Echo::ShortReport:
                answer.resize(63);
                EmitInput(answer);
                break;
            case Echo::OtherReportId:
                answer[0] = 5;
                EmitInput(answer);
                break;
        }
        // A nonzero writeResult changes only the return value; the report has been logged and
        // answered by then.
        return writeResult != 0 ? writeResult : static_cast<int>(report.size());
    }

    int SetFeature(std::span<const uint8_t> report) override {
        features.emplace_back(report.begin(), report.end());
        featureTicks.push_back(plat::TickCount());
        return static_cast<int>(report.size());
    }

    int GetFeature(std::span<uint8_t> report) override {
        featureTicks.push_back(plat::TickCount());
        // The caller puts the id in the first byte, so the buffer must not be empty. Id 65 with
        // five bytes reads back as 65, 66, 67, 68, 69; longer reports wrap past 255 to 0.
        const uint8_t id = report[0];
        for (std::size_t i = 1; i < report.size(); ++i)
            report[i] = static_cast<uint8_t>(id + i);
        // Changed after the fill, so the data still follows the id that was asked for.
        if (wrongFeatureId)
            report[0] = static_cast<uint8_t>(id + 1);
        return static_cast<int>(report.size());
    }

    // Sends an input report that no write has asked for.
    void Emit(std::vector<uint8_t> report) { EmitInput(std::move(report)); }

    sim::DeviceIdentity identity_;
    Echo echo = Echo::Immediate;
    uint32_t echoDelayMs = 0;
    int writeResult = 0;
    bool wrongFeatureId = false;
    std::vector<std::vector<uint8_t>> writes;
    std::vector<uint32_t> writeTicks;
    std::vector<std::vector<uint8_t>> features;
    // Holds the times of feature reads as well as writes, so its indexes match those of features
    // only when nothing was read.
    std::vector<uint32_t> featureTicks;
};

// Gives only a path and creates no file; it is usable as long as dir exists.
inline QString TempSocketPath(QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("hid.sock"));
}
