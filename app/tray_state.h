#pragma once
// The rules behind the tray icon and the receiver's reports, without the window: the main
// window asks these functions and carries out what they answer.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The program's title: the tray hint without a battery line, and the application name.
inline constexpr char kApplicationTitle[] = "Nyxon Harrow 800";

// Tray menu, in order; separators have no caption row.
struct TrayMenuItem {
    const char* name;
    int captionRow;  // 0 for a separator
    bool visible;
};
inline constexpr TrayMenuItem kTrayMenuItems[] = {
    {"Config", 5, true}, {"N2", 0, false},  {"CheckUpdate", 214, false},
    {"N1", 0, true},     {"Exit", 6, true},
};

struct TrayState {
    bool makeTrayVisible = false;  // only the available state shows the icon
    bool pluggedIcon = false;
    bool configEnabled = false;
    bool hideMainWindow = false;
};

// state < 0: availability as anyDeviceAvailableReady says; > 0 available; 0 not.
TrayState UpdateTrayState(int state, bool anyDeviceAvailableReady);

enum class TrayIconChoice { Keep, Normal, Unplugged };

// Without a normal icon nothing changes; unplugged falls back to the normal icon when there
// is no unplugged one.
TrayIconChoice ChooseTrayIcon(bool plugged, bool haveNormalIcon, bool haveUnpluggedIcon);

// What one device object answers about raw input.
struct RawInputDeviceAnswers {
    int deviceIndex = 0;
    bool wantsRawInput = false;
    std::function<bool(uint16_t firstId, uint16_t secondId)> matchesRawInputDevice;
    bool isConnected = false;
    int buttonEventCode = -1;
    int batteryEventCode = -1;
};

// The receiver's identity as its raw-input listener tests it.
struct ReceiverIdentity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint8_t reportId = 0;
    uint8_t reportSize = 0;
};
// The K8 receiver.
ReceiverIdentity K8ReceiverIdentity();

struct ButtonActionPost {
    int code = 0;  // the event value, bit 7 set
    int deviceIndex = 0;
};

struct BatteryLevelReport {
    int deviceIndex = 0;
    int level = 0;  // percent
};

struct ReceiverReportOutcome {
    std::optional<QString> newHint;  // set when the tray hint must change
    std::vector<ButtonActionPost> actions;
    std::vector<BatteryLevelReport> batteryLevels;  // in the order they came
};

// A block of raw HID items from the device (vendorId, productId): battery levels become the
// tray hint's second line, button events become button actions to post.
ReceiverReportOutcome WmInputHidDataIn(uint16_t vendorId, uint16_t productId, uint32_t itemSize,
                                       uint32_t itemCount, std::span<const uint8_t> items,
                                       const ReceiverIdentity& identity,
                                       const std::vector<RawInputDeviceAnswers>& devices,
                                       const QString& currentHint);

// Message 1138 (button action), decoded; nothing when the message is not one to act on.
struct ButtonActionRequest {
    int deviceIndex = 0;
    int button = 0;
    bool sendString = false;  // else launch a program
};
std::optional<ButtonActionRequest> DecodeButtonActionMessage(uintptr_t wParam, intptr_t lParam,
                                                             intptr_t applicationHandle,
                                                             int deviceCount);
