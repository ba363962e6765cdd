#pragma once
// An input report read from a hidraw node against the node's report descriptor, checked
// without touching the system.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/hid_descriptor.h"

namespace plat {

struct ExpectedInputReport {
    uint8_t reportId = 0;    // the report's first byte where the device numbers its reports
    bool known = false;      // the descriptor has an input report of that id
    std::size_t length = 0;  // its length with the id byte; 0 when not known
};

// What the descriptor says the (non-empty) report should be.
ExpectedInputReport ExpectedInput(const core::HidDescriptorInfo& descriptor,
                                  std::span<const uint8_t> report);

}  // namespace plat
