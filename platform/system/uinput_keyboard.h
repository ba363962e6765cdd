#pragma once
// Typing through a virtual keyboard on /dev/uinput, for a Wayland session: the
// compositor takes its keys like a real keyboard's, through the session's layout, so
// each character is sent as the key and modifiers that layout types it with.
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/hid/udev_rule.h"
#include "platform/system/type_text.h"

namespace plat {

struct UinputTiming {
    // A new device is seen by the compositor only after udev and libinput have opened
    // it: keys sent before that are lost.
    uint32_t settleMs = 300;
    // Between characters, so the compositor's queue of the device never fills.
    uint32_t keyGapMs = 4;
    // The device is taken away after this long without a text.
    uint32_t idleMs = 15000;
};

// /dev/uinput, below the test root of HARROW_TEST_DEVICE_ROOT when that is set.
QString UinputNodePath();

// What to tell the user when the node cannot be opened; a permission error names the
// udev rule where it is (installed, or in the build tree) or how to install it.
QString UinputOpenErrorText(const QString& node, int error, const UdevRule& rule);

// Types a text only when the session's layout has a key for every character; otherwise
// one message names those it lacks and nothing is typed.
std::unique_ptr<TextTyper> MakeUinputTextTyper(TextTyper::LogFn log, UinputTiming timing = {});

}  // namespace plat
