/*
 * Builds and removes, as plain folders, files and links below a test root, what a reader of sysfs
 * expects for one USB HID device. The USB folder, the interface folder, the HID folder and the
 * node folder are nested in one path, so creating the deepest creates them all. The files and
 * subsystem links are then filled in from the outside inwards, and the class link comes last. Both
 * entry points compute the USB folder from the same bus and port, so removal needs the values the
 * entry was written with.
 */
#include "tests/kernel_nodes/sysfs_tree.h"

#include <cstdio>
#include <fstream>

namespace kernelnodes {

namespace fs = std::filesystem;

namespace {

constexpr const char* kController = "pci0000:00/0000:00:14.0";

// The mask keeps the text at four digits, so it fits the buffer with its terminator: 0x18 gives
// "0018".
std::string Hex4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04x", v & 0xFFFF);
    return b;
}

std::string Upper4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
    return b;
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// The target is created first so that the link resolves. Several devices share one target folder,
// and a link that already exists is left as it is, since the error code is not looked at.
void Subsystem(const fs::path& folder, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target, ec);
    fs::create_directory_symlink(fs::relative(target, folder), folder / "subsystem", ec);
}

// Bus 1 and port 3 give a path ending in usb1/1-3, so two devices on one bus need different ports.
fs::path UsbDevice(const fs::path& root, const SysfsHidraw& d) {
    return root / "sys/devices" / kController / ("usb" + std::to_string(d.busnum)) /
           (std::to_string(d.busnum) + "-" + std::to_string(d.port));
}

}  // namespace

std::string SysfsHidraw::Phys() const {
    return "usb-0000:00:14.0-" + std::to_string(port) + "/input0";
}

fs::path WriteSysfsHidraw(const fs::path& root, const SysfsHidraw& d) {
    const fs::path usb = UsbDevice(root, d);
    const std::string usbName = usb.filename().string();
    const fs::path interface = usb / (usbName + ":1.0");
    // Vendor 0x12, product 0x34 and serial 1 give "0003:0012:0034.0001".
    char hidName[32];
    std::snprintf(hidName, sizeof hidName, "0003:%s:%s.%04X", Upper4(d.vendorId).c_str(),
                  Upper4(d.productId).c_str(), d.hidSerial & 0xFFFF);
    const fs::path hid = interface / hidName;
    const std::string node = "hidraw" + std::to_string(d.number);
    fs::path hidraw = hid / "hidraw" / node;
    // This must come before the first WriteFile, because opening a stream creates a file but no
    // folders. It throws when it fails.
    fs::create_directories(hidraw);

    WriteFile(usb / "idVendor", Hex4(d.vendorId) + "\n");
    WriteFile(usb / "idProduct", Hex4(d.productId) + "\n");
    WriteFile(usb / "bcdDevice", Hex4(d.bcdDevice) + "\n");
    WriteFile(usb / "busnum", std::to_string(d.busnum) + "\n");
    WriteFile(usb / "devnum", std::to_string(d.devnum) + "\n");
    WriteFile(usb / "product", d.name + "\n");
    WriteFile(usb / "uevent", "MAJOR=189\nMINOR=" + std::to_string(d.devnum) +
                                  "\nDEVNAME=bus/usb/00" + std::to_string(d.busnum) +
                                  "\nDEVTYPE=usb_device\nPRODUCT=" + Hex4(d.vendorId) + "/" +
                                  Hex4(d.productId) + "/" + Hex4(d.bcdDevice) + "\n");
    Subsystem(usb, root / "sys/bus/usb");
    WriteFile(interface / "uevent", "DEVTYPE=usb_interface\nINTERFACE=3/0/0\n");
    Subsystem(interface, root / "sys/bus/usb");

    char hidId[40];
    std::snprintf(hidId, sizeof hidId, "0003:0000%s:0000%s", Upper4(d.vendorId).c_str(),
                  Upper4(d.productId).c_str());
    WriteFile(hid / "uevent", "DRIVER=hid-generic\nHID_ID=" + std::string(hidId) +
                                  "\nHID_NAME=" + d.name + "\nHID_PHYS=" + d.Phys() +
                                  "\nHID_UNIQ=\nMODALIAS=hid:b0003g0001v0000" + Upper4(d.vendorId) +
                                  "p0000" + Upper4(d.productId) + "\n");
    // The string is built from the byte range, so zero bytes in the descriptor are kept and the
    // file has the descriptor's exact length.
    WriteFile(hid / "report_descriptor",
              std::string(d.reportDescriptor.begin(), d.reportDescriptor.end()));
    Subsystem(hid, root / "sys/bus/hid");

    WriteFile(hidraw / "uevent",
              "MAJOR=243\nMINOR=" + std::to_string(d.number) + "\nDEVNAME=" + node + "\n");
    WriteFile(hidraw / "dev", "243:" + std::to_string(d.number) + "\n");
    // This call also creates sys/class/hidraw, which has to exist before the node's link is put
    // into it below.
    Subsystem(hidraw, root / "sys/class/hidraw");
    std::error_code ec;
    fs::create_directory_symlink(fs::relative(hidraw, root / "sys/class/hidraw"),
                                 root / "sys/class/hidraw" / node, ec);
    return hidraw;
}

// The class link goes first, so the class folder does not list a node whose folder is already
// gone. An entry that is absent is no error.
void RemoveSysfsHidraw(const fs::path& root, const SysfsHidraw& d) {
    std::error_code ec;
    fs::remove(root / "sys/class/hidraw" / ("hidraw" + std::to_string(d.number)), ec);
    fs::remove_all(UsbDevice(root, d), ec);
}

}  // namespace kernelnodes
