#include "platform/hid/hidraw_sysfs.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(HidrawSysfs, UeventGivesBusIdsAndName) {
    const auto u = plat::ParseHidUevent(QStringLiteral(
        "DRIVER=hid-generic\nHID_ID=0003:00003E53:000038D5\nHID_NAME=Nyxon K8 Mouse\n"
        "HID_PHYS=usb-0000:00:14.0-2/"
        "input1\nHID_UNIQ=\nMODALIAS=hid:b0003g0001v00003E53p000038D5\n"));
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->bus, 3);
    EXPECT_EQ(u->vendorId, 0x3E53);
    EXPECT_EQ(u->productId, 0x38D5);
    EXPECT_EQ(u->name, QStringLiteral("Nyxon K8 Mouse"));
}

TEST(HidrawSysfs, MalformedUeventsAreRejected) {
    for (const char* text : {"HID_NAME=x\n", "HID_ID=0003:00003E53\n", "HID_ID=0003:zz:0001\n",
                             "HID_ID=0003:00013E53:000038D5\n", ""}) {
        EXPECT_FALSE(plat::ParseHidUevent(QString::fromLatin1(text)).has_value()) << text;
    }
}

TEST(HidrawSysfs, BcdDeviceAndBusAddress) {
    EXPECT_EQ(plat::ParseBcdDevice(QStringLiteral("0099\n")), uint16_t{0x0099});
    EXPECT_EQ(plat::ParseBcdDevice(QStringLiteral("1a05")), uint16_t{0x1A05});
    EXPECT_FALSE(plat::ParseBcdDevice(QStringLiteral("12345")).has_value());
    EXPECT_FALSE(plat::ParseBcdDevice(QStringLiteral("")).has_value());
    // Re-enumeration gives a new device number on the same bus: a different address.
    EXPECT_NE(plat::MakeBusAddress(1, 5), plat::MakeBusAddress(1, 6));
    EXPECT_NE(plat::MakeBusAddress(1, 5), plat::MakeBusAddress(2, 5));
}

TEST(HidrawSysfs, PermissionErrorNamesTheUdevRule) {
    const QString text = plat::HidrawOpenErrorText(QStringLiteral("/dev/hidraw3"), EACCES);
    EXPECT_TRUE(text.contains(QStringLiteral("/dev/hidraw3")));
    EXPECT_TRUE(text.contains(QStringLiteral("udev rule")));
    EXPECT_FALSE(plat::HidrawOpenErrorText(QStringLiteral("/dev/hidraw3"), ENOENT)
                     .contains(QStringLiteral("udev rule")));
}

}  // namespace
