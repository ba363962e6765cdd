#pragma once
// Text the kernel gives about a hidraw node's parents, parsed without touching the
// system so that it can be checked on any machine.
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/hid/udev_rule.h"

namespace plat {

struct HidUevent {
    uint16_t bus = 0;  // BUS_USB = 3, BUS_BLUETOOTH = 5, ...
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    QString name;
};

// The HID parent's uevent: lines KEY=VALUE with HID_ID=bbbb:vvvvvvvv:pppppppp (hex) and
// HID_NAME=... Empty when HID_ID is missing or malformed.
std::optional<HidUevent> ParseHidUevent(const QString& text);

// USB "bcdDevice" attribute: four hex digits. Empty when malformed.
std::optional<uint16_t> ParseBcdDevice(const QString& text);

// A number that changes when the device re-enumerates: USB bus number and device address.
uint32_t MakeBusAddress(unsigned busnum, unsigned devnum);

// What to tell the user when a node cannot be opened; a permission error names the udev
// rule where it is (installed, or in the build tree) or how to install it.
QString HidrawOpenErrorText(const QString& node, int error, const UdevRule& rule);

}  // namespace plat
