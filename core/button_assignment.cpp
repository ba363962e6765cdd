/*
 * Converts an assignment to and from its 254 stored bytes and compares the events of two
 * assignments. Decode keeps the count byte as it is, and the comparison relies on UsedEvents to
 * stay inside the array.
 */
#include "core/button_assignment.h"

#include <algorithm>

#include "core/byte_order.h"

namespace core {

bool ButtonAssignment::SameEvents(const ButtonAssignment& other) const {
    // The raw counts must agree, so 126 and 127 differ although both clamp to 125 words.
    if (eventCount != other.eventCount)
        return false;
    auto a = UsedEvents();
    auto b = other.UsedEvents();
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void ButtonAssignment::EncodeTo(std::span<uint8_t, kSize> out) const {
    out[0] = type;
    out[1] = actionId;
    out[2] = repeatCount;
    out[3] = eventCount;
    // All 125 words are written, used or not; the last one, i = 124, lands at bytes 252 and 253.
    for (std::size_t i = 0; i < kMaxEvents; ++i)
        PutU16LE(out.data() + 4 + 2 * i, events[i]);
}

std::array<uint8_t, ButtonAssignment::kSize> ButtonAssignment::Encode() const {
    std::array<uint8_t, kSize> out{};
    EncodeTo(out);
    return out;
}

ButtonAssignment ButtonAssignment::Decode(std::span<const uint8_t, kSize> bytes) {
    ButtonAssignment a;
    a.type = bytes[0];
    a.actionId = bytes[1];
    a.repeatCount = bytes[2];
    a.eventCount = bytes[3];
    for (std::size_t i = 0; i < kMaxEvents; ++i)
        a.events[i] = GetU16LE(bytes.data() + 4 + 2 * i);
    return a;
}

static_assert(4 + 2 * ButtonAssignment::kMaxEvents == ButtonAssignment::kSize);

}  // namespace core
