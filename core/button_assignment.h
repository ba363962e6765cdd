#pragma once
// The 254-byte description of a button's function, as the mouse, the profile files
// and the macro records store it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/macro_event.h"

namespace core {

// Values of ButtonAssignment::type bits 3..0 that the program builds or reads.
enum AssignmentType : uint8_t {
    kAssignMouse = 0,
    kAssignMouseRepeat = 2,
    kAssignShortcut = 3,
    kAssignKeyRepeat = 4,
    kAssignConsumer = 5,
    kAssignEditKeys = 6,
    kAssignWindowsKeys = 7,
    kAssignMacro = 8,
    kAssignDeviceFunction = 9,
};

constexpr uint8_t kToggleRepeatFlag = 0x80;

struct ButtonAssignment {
    static constexpr std::size_t kSize = 254;
    static constexpr std::size_t kMaxEvents = 125;

    uint8_t type = 0;  // bits 3..0 the type, bit 7 toggleRepeat
    uint8_t actionId = 0;
    uint8_t repeatCount = 0;
    uint8_t eventCount = 0;  // kept as stored; UsedEvents() clamps it to kMaxEvents
    std::array<MacroEvent, kMaxEvents> events{};

    uint8_t Type() const { return type & 0x0F; }
    bool ToggleRepeat() const { return (type & kToggleRepeatFlag) != 0; }
    std::size_t EventCount() const { return eventCount < kMaxEvents ? eventCount : kMaxEvents; }
    std::span<const MacroEvent> UsedEvents() const { return {events.data(), EventCount()}; }
    // Same event count and the same first eventCount words.
    bool SameEvents(const ButtonAssignment& other) const;

    std::array<uint8_t, kSize> Encode() const;
    void EncodeTo(std::span<uint8_t, kSize> out) const;
    static ButtonAssignment Decode(std::span<const uint8_t, kSize> bytes);

    bool operator==(const ButtonAssignment&) const = default;
};

}  // namespace core
