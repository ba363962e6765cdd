#pragma once
// The sysfs shape of a USB HID interface's hidraw node, written as plain files below a
// test root: class/hidraw/hidrawN links to the node's folder, whose parents are the HID
// device (uevent with HID_ID and HID_NAME, report_descriptor) and the USB device
// (idVendor, idProduct, bcdDevice, busnum, devnum), each with its subsystem link.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kernelnodes {

struct SysfsHidraw {
    int number = 0;  // hidrawN
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t bcdDevice = 0;
    unsigned busnum = 1;
    unsigned devnum = 1;
    int port = 1;       // the USB port, part of the folder names and of phys
    int hidSerial = 1;  // the kernel's HID device counter (".0001")
    std::string name;
    std::vector<uint8_t> reportDescriptor;

    std::string Phys() const;
};

// Writes the entry; returns the node's sysfs folder.
std::filesystem::path WriteSysfsHidraw(const std::filesystem::path& root, const SysfsHidraw& d);
// Takes the entry away again (the USB device folder and the class link).
void RemoveSysfsHidraw(const std::filesystem::path& root, const SysfsHidraw& d);

}  // namespace kernelnodes
