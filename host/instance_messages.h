#pragma once
// Window messages of the main window's message procedure and the values that guard the
// ones a second start of the program may send. Every build uses the same values.
#include <cstdint>

constexpr uint32_t kMsgClose = 1135;          // from a second start: end the program
constexpr uint32_t kMsgSwitchProfile = 1136;  // automatic profile switching
constexpr uint32_t kMsgShow = 1137;           // from a second start: show the main window
constexpr uint32_t kMsgButtonAction = 1138;   // a button's launch/type action
constexpr uint32_t kMsgWindowMoved = 1224;    // a skinned window is being dragged
constexpr uint32_t kMsgDeviceChange = 537;    // the device set changed

constexpr uint32_t MessageGuard = 0x4B38D1E5u;
constexpr uint16_t PlainCommandCode = 0x5A17u;
constexpr uint16_t DeleteCommandCode = 0x5AD3u;

// Name of the running instance's lock and message server.
constexpr const char* kInstanceName = "QMX 800 Gaming Software Semaphore";
