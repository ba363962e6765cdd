#pragma once
// One 16-bit step of a key, mouse or delay sequence:
//   bits 15..14 phase: 00 press, 01 release, 11 delay
//   bits 13..12 source of a press or release: 00 keyboard, 01 consumer, 10 mouse
//   bits 11..0  usage (keyboard/consumer) or mouse button mask
//   bits 13..0  for a delay: milliseconds 1..16383
#include <cstdint>

#include "core/key_code.h"

namespace core {

using MacroEvent = uint16_t;

constexpr uint16_t kEventRelease = 0x4000;
constexpr uint16_t kEventDelay = 0xC000;
constexpr uint16_t kEventPhaseMask = 0xC000;
constexpr uint16_t kEventSourceMask = 0x3000;
constexpr uint16_t kEventSourceKeyboard = 0x0000;
constexpr uint16_t kEventSourceConsumer = 0x1000;
constexpr uint16_t kEventSourceMouse = 0x2000;
constexpr uint16_t kEventUsageMask = 0x0FFF;
constexpr uint16_t kEventDelayMask = 0x3FFF;
constexpr uint16_t kMaxEventDelay = 16383;

// Mouse button masks in a mouse event.
constexpr uint16_t kMouseLeft = 0x01;
constexpr uint16_t kMouseRight = 0x02;
constexpr uint16_t kMouseMiddle = 0x04;
constexpr uint16_t kMouseBackward = 0x08;
constexpr uint16_t kMouseForward = 0x10;

// Modifier flags of a shortcut assignment's first four words (flags for the mouse,
// not usages).
constexpr uint16_t kShortcutCtrl = 0x0100;
constexpr uint16_t kShortcutShift = 0x0200;
constexpr uint16_t kShortcutAlt = 0x0400;
constexpr uint16_t kShortcutWin = 0x0800;

constexpr bool IsDelayEvent(MacroEvent e) {
    return (e & kEventPhaseMask) == kEventDelay;
}
constexpr bool IsReleaseEvent(MacroEvent e) {
    return (e & kEventPhaseMask) == kEventRelease;
}
constexpr bool IsPressEvent(MacroEvent e) {
    return (e & kEventPhaseMask) == 0;
}
constexpr uint16_t EventSource(MacroEvent e) {
    return e & kEventSourceMask;
}
constexpr uint16_t EventDelayMs(MacroEvent e) {
    return e & kEventDelayMask;
}

constexpr MacroEvent KeyEvent(KeyCode k, bool release) {
    return static_cast<MacroEvent>((k & kEventUsageMask) |
                                   (IsConsumerKey(k) ? kEventSourceConsumer : 0) |
                                   (release ? kEventRelease : 0));
}
constexpr KeyCode KeyCodeFromEvent(MacroEvent e) {
    return static_cast<KeyCode>((e & kEventUsageMask) |
                                ((e & kEventSourceConsumer) ? kConsumerKeyFlag : 0));
}
constexpr MacroEvent DelayEvent(uint16_t ms) {
    return static_cast<MacroEvent>(kEventDelay | (ms & kEventDelayMask));
}
constexpr MacroEvent MouseEvent(uint16_t buttons, bool release) {
    return static_cast<MacroEvent>(kEventSourceMouse | (buttons & kEventUsageMask) |
                                   (release ? kEventRelease : 0));
}

}  // namespace core
