#pragma once
// Text the kernel gives about a hidraw node's parents, parsed without touching the
// system so that it can be checked on any machine.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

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

// What the backend reads about one hidraw node before it opens it.
struct HidrawSysfsEntry {
    QString syspath;                        // the node's sysfs folder
    QString devnode;                        // the node itself
    QString hidUevent;                      // the HID parent's uevent
    std::vector<uint8_t> reportDescriptor;  // the HID parent's report_descriptor
    // The USB parent's attributes; empty for a device on another bus.
    QString bcdDevice;
    QString busnum;
    QString devnum;
};

// A small sysfs attribute file whole; empty when it is missing or longer than limit.
std::vector<uint8_t> ReadSysfsFile(const QString& path, qint64 limit);

// The environment variable that names a test root: a folder with dev/ and sys/ in the
// shape of the system's, served by a test (tests only).
inline constexpr char kTestDeviceRootVariable[] = "HARROW_TEST_DEVICE_ROOT";

// The hidraw nodes of the sysfs folders below a test root (root/sys/class/hidraw/*, the
// parents found by their subsystem links as libudev finds them), each with its node
// below root/dev. Nodes whose file does not exist (yet) are left out.
std::vector<HidrawSysfsEntry> ReadTestRootHidraw(const QString& root);

// What to tell the user when a node cannot be opened; a permission error names the udev
// rule where it is (installed, or in the build tree) or how to install it.
QString HidrawOpenErrorText(const QString& node, int error, const UdevRule& rule);

}  // namespace plat
