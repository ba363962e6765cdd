#pragma once
#include <cstdint>

namespace core {

// A HID keyboard-page usage (1..255), or a consumer-page usage (1..1023) with bit 15
// set. 0 means no key.
using KeyCode = uint16_t;

constexpr uint16_t kConsumerKeyFlag = 0x8000;

constexpr bool IsConsumerKey(KeyCode k) {
    return (k & kConsumerKeyFlag) != 0;
}

}  // namespace core
