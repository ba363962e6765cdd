#pragma once
// A macro's name, its playback and recording options and its assignment: 300 bytes,
// the unit of the macro store, of the ".macro" file and of a profile's button records.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/button_assignment.h"

namespace core {

constexpr uint8_t kRecordDelays = 0x01;
constexpr uint8_t kRecordFixedDelay = 0x02;
constexpr uint8_t kRecordAfter = 0x04;

struct MacroRecord {
    static constexpr std::size_t kSize = 300;
    static constexpr std::size_t kNameUnits = 16;
    static constexpr std::size_t kMaxNameLength = 15;
    static constexpr std::size_t kHeaderSize = 46;  // offsets 0..45, before the assignment

    // A value-initialised record is all zero bytes (an unused slot, the exchange
    // buffer of the dialogs); New() gives the defaults of a new macro.
    std::array<char16_t, kNameUnits> name{};
    uint8_t loopCount = 0;
    uint8_t recordOptions = 0;
    int32_t fixedDelay = 0;
    uint8_t loopTimes = 0;
    uint8_t loopUntilPressed = 0;
    uint8_t loopUntilReleased = 0;
    uint8_t shortcutNone = 0;
    std::array<uint8_t, 4> shortcutModifiers{};  // Ctrl, Shift, Alt, Win (1 = on)
    ButtonAssignment assignment;

    // NewRecord: loop count 1, record delays and "after", fixed delay 20, loop mode
    // times, and the macro template of the action catalogue.
    static MacroRecord New();

    // The name up to its terminator, at most 16 units.
    std::u16string Name() const;
    // Clears the 32 name bytes and copies at most 15 units of `text`.
    void SetName(std::u16string_view text);
    // Forces unit 15 to 0, as loading the store does.
    void TerminateName() { name[kNameUnits - 1] = 0; }
    bool HasEmptyName() const { return name[0] == 0; }
    // Copies offsets 0..45 (name and options) from `other`.
    void CopyHeaderFrom(const MacroRecord& other);
    // Copies the playback and recording options (offsets 32..45) from `other`: a stored
    // macro takes the options the dialog and the button give it.
    void CopyOptionsFrom(const MacroRecord& other);

    std::array<uint8_t, kSize> Encode() const;
    void EncodeTo(std::span<uint8_t, kSize> out) const;
    static MacroRecord Decode(std::span<const uint8_t, kSize> bytes);

    bool operator==(const MacroRecord&) const = default;
};

}  // namespace core
