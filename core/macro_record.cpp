#include "core/macro_record.h"

#include <algorithm>

#include "core/action_catalogue.h"
#include "core/byte_order.h"

namespace core {

MacroRecord MacroRecord::New() {
    MacroRecord r;
    r.loopCount = 1;
    r.recordOptions = kRecordDelays | kRecordAfter;
    r.fixedDelay = 20;
    r.loopTimes = 1;
    r.assignment = MacroTemplate();
    return r;
}

std::u16string MacroRecord::Name() const {
    // Without a terminator the search stops at the array's end, so all 16 units are returned.
    auto end = std::find(name.begin(), name.end(), u'\0');
    return std::u16string(name.begin(), end);
}

void MacroRecord::SetName(std::u16string_view text) {
    name.fill(0);
    // The cap of 15 leaves the cleared last unit as terminator; longer text is cut without notice.
    std::size_t n = std::min(text.size(), kMaxNameLength);
    std::copy_n(text.begin(), n, name.begin());
}

void MacroRecord::CopyHeaderFrom(const MacroRecord& other) {
    // The whole record is copied and the assignment put back, so a new header field is included
    // without a change here.
    ButtonAssignment keep = assignment;
    *this = other;
    assignment = keep;
}

void MacroRecord::CopyOptionsFrom(const MacroRecord& other) {
    const auto keep = name;
    CopyHeaderFrom(other);
    name = keep;
}

void MacroRecord::EncodeTo(std::span<uint8_t, kSize> out) const {
    for (std::size_t i = 0; i < kNameUnits; ++i)
        PutU16LE(out.data() + 2 * i, name[i]);
    out[32] = loopCount;
    out[33] = recordOptions;
    PutI32LE(out.data() + 34, fixedDelay);
    out[38] = loopTimes;
    out[39] = loopUntilPressed;
    out[40] = loopUntilReleased;
    out[41] = shortcutNone;
    std::copy(shortcutModifiers.begin(), shortcutModifiers.end(), out.begin() + 42);
    assignment.EncodeTo(out.subspan<kHeaderSize, ButtonAssignment::kSize>());
}

std::array<uint8_t, MacroRecord::kSize> MacroRecord::Encode() const {
    std::array<uint8_t, kSize> out{};
    EncodeTo(out);
    return out;
}

MacroRecord MacroRecord::Decode(std::span<const uint8_t, kSize> bytes) {
    MacroRecord r;
    for (std::size_t i = 0; i < kNameUnits; ++i)
        r.name[i] = GetU16LE(bytes.data() + 2 * i);
    r.loopCount = bytes[32];
    r.recordOptions = bytes[33];
    r.fixedDelay = GetI32LE(bytes.data() + 34);
    r.loopTimes = bytes[38];
    r.loopUntilPressed = bytes[39];
    r.loopUntilReleased = bytes[40];
    r.shortcutNone = bytes[41];
    std::copy_n(bytes.begin() + 42, 4, r.shortcutModifiers.begin());
    r.assignment = ButtonAssignment::Decode(bytes.subspan<kHeaderSize, ButtonAssignment::kSize>());
    return r;
}

static_assert(MacroRecord::kHeaderSize + ButtonAssignment::kSize == MacroRecord::kSize);

}  // namespace core
