#pragma once
// The K8 family's interfaces and reports. The USB ids and names come from
// data/device_ids.cmake, which generates the udev rule too.
#include <cstddef>
#include <cstdint>

#include "k8_device_ids.h"

namespace core {

// The mouse's vendor-defined configuration interface.
inline constexpr uint16_t K8UsagePage = 0xFF03;
inline constexpr uint16_t K8Usage = 0xFF03;
inline constexpr uint8_t K8CommandReportId = 4;
inline constexpr std::size_t K8CommandReportLength = 64;  // with the report id

// Feature reports of the memory interface, preview, LED colours and the loader.
inline constexpr uint8_t K8ReadyReportId = 64;
inline constexpr uint8_t K8ReadRequestReportId = 65;
inline constexpr uint8_t K8MemoryDataReportId = 66;
inline constexpr uint8_t K8PreviewReportId = 32;
inline constexpr uint8_t K8LedColorsReportId = 19;
inline constexpr uint8_t K8LoaderReportId = 5;
inline constexpr uint8_t K8LoaderUnlockReportId = 6;
inline constexpr std::size_t K8MemoryDataLength = 260;  // without the report id
inline constexpr std::size_t K8LedColorsLength = 30;

// Memory map.
inline constexpr uint16_t K8SettingsAddress = 0x0000;
inline constexpr uint16_t K8KeyAreaAddress = 0xE000;
inline constexpr std::size_t K8MemoryTransferMax = 256;

// Input report codes (byte 0 of the data) and device commands.
inline constexpr uint8_t K8CodeStatus = 1;
inline constexpr uint8_t K8CodeButtonAction = 17;
inline constexpr uint8_t K8CommandStatus = 1;
inline constexpr uint8_t K8CommandWriteBegin = 2;
inline constexpr uint8_t K8CommandWriteEnd = 7;

// The wireless receiver's event interface.
inline constexpr uint16_t K8ReceiverUsagePage = 0xFF2A;
inline constexpr uint16_t K8ReceiverUsage = 0x38DC;
inline constexpr uint8_t K8ReceiverReportId = 6;
inline constexpr std::size_t K8ReceiverReportLength = 7;  // with the report id
inline constexpr uint8_t K8ReceiverButtonEvent = 17;
inline constexpr uint8_t K8ReceiverBatteryEvent = 31;

}  // namespace core
