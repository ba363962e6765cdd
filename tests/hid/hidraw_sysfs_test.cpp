/*
 * Tests the helpers that read a hidraw device's identity from sysfs text and word the error when
 * it can't be opened. The two parsers take the whole text or nothing: malformed input gives an
 * empty optional. FindUdevRule picks a rule file and says whether it is installed, and
 * HidrawOpenErrorText builds its advice from that answer. Text literals and a temporary directory
 * stand in for the real system, so no device is needed.
 */
#include "platform/hid/hidraw_sysfs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <fstream>

namespace {

TEST(HidrawSysfs, UeventGivesBusIdsAndName) {
    // HID_ID holds bus, vendor and product as hexadecimal fields split by colons. The vendor field
    // has eight digits, but its value has to fit 16 bits.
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
    // In order: no HID_ID line, a missing product field, a field that is not hexadecimal, a vendor
    // of 0x13E53 that needs more than 16 bits, and empty text.
    for (const char* text : {"HID_NAME=x\n", "HID_ID=0003:00003E53\n", "HID_ID=0003:zz:0001\n",
                             "HID_ID=0003:00013E53:000038D5\n", ""}) {
        EXPECT_FALSE(plat::ParseHidUevent(QString::fromLatin1(text)).has_value()) << text;
    }
}

TEST(HidrawSysfs, BcdDeviceAndBusAddress) {
    // The digits are hexadecimal, so 0099 is 0x0099 and not 99. A newline at the end is accepted.
    EXPECT_EQ(plat::ParseBcdDevice(QStringLiteral("0099\n")), uint16_t{0x0099});
    EXPECT_EQ(plat::ParseBcdDevice(QStringLiteral("1a05")), uint16_t{0x1A05});
    // Five digits are refused, not cut down to four.
    EXPECT_FALSE(plat::ParseBcdDevice(QStringLiteral("12345")).has_value());
    EXPECT_FALSE(plat::ParseBcdDevice(QStringLiteral("")).has_value());
    // Re-enumeration gives a new device number on the same bus: a different address.
    EXPECT_NE(plat::MakeBusAddress(1, 5), plat::MakeBusAddress(1, 6));
    EXPECT_NE(plat::MakeBusAddress(1, 5), plat::MakeBusAddress(2, 5));
}

TEST(HidrawSysfs, PermissionErrorNamesTheRuleThatApplies) {
    struct Case {
        plat::UdevRule rule;
        const char* mustName;
        bool tellsToCopy;
    };
    // An installed rule is only named. A rule found elsewhere is named with the advice to copy it,
    // and with no rule found the bare file name is used with the same advice.
    const Case cases[] = {
        {{"/lib/udev/rules.d/70-harrow800.rules", true},
         "/lib/udev/rules.d/70-harrow800.rules",
         false},
        {{"/home/u/src/build/share/harrow800/udev/70-harrow800.rules", false},
         "/home/u/src/build/share/harrow800/udev/70-harrow800.rules",
         true},
        {{}, "70-harrow800.rules", true},
    };
    for (const Case& c : cases) {
        for (int error : {EACCES, EPERM}) {
            const QString text =
                plat::HidrawOpenErrorText(QStringLiteral("/dev/hidraw3"), error, c.rule);
            EXPECT_TRUE(text.contains(QStringLiteral("/dev/hidraw3"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String(c.mustName))) << text.toStdString();
            EXPECT_EQ(text.contains(QStringLiteral("into /etc/udev/rules.d")), c.tellsToCopy)
                << text.toStdString();
        }
    }
    // ENOENT is no matter of permissions, so the udev advice is left out even though a rule is
    // passed in.
    const QString other = plat::HidrawOpenErrorText(QStringLiteral("/dev/hidraw3"), ENOENT,
                                                    {"/lib/udev/rules.d/70-harrow800.rules", true});
    EXPECT_FALSE(other.contains(QStringLiteral("udev rule")));
    EXPECT_TRUE(other.contains(QStringLiteral("/dev/hidraw3")));
}

TEST(HidrawSysfs, InstalledRuleIsPreferredOverTheBuildCopy) {
    QTemporaryDir root;
    const std::filesystem::path base = root.path().toStdString();
    // The first two are the system directories in search order; the data directory is only the
    // fallback.
    const auto etc = base / "etc", lib = base / "lib", data = base / "share" / "harrow800";
    std::filesystem::create_directories(etc);
    std::filesystem::create_directories(lib);
    std::filesystem::create_directories(data / "udev");
    // The temporary stream is closed at the end of the statement, so the file exists when the next
    // search runs.
    const auto touch = [](const std::filesystem::path& p) { std::ofstream(p) << "# rule\n"; };

    EXPECT_TRUE(plat::FindUdevRule({etc, lib}, data).path.empty());
    // The files are added from the least to the most preferred and none is removed, so each new
    // one has to win over those already there.
    touch(data / "udev" / plat::kUdevRuleName);
    const plat::UdevRule built = plat::FindUdevRule({etc, lib}, data);
    EXPECT_EQ(built.path, data / "udev" / plat::kUdevRuleName);
    EXPECT_FALSE(built.installed);
    touch(lib / plat::kUdevRuleName);
    EXPECT_EQ(plat::FindUdevRule({etc, lib}, data).path, lib / plat::kUdevRuleName);
    EXPECT_TRUE(plat::FindUdevRule({etc, lib}, data).installed);
    // A copy in /etc overrides the packaged one for udev, so the message names it.
    touch(etc / plat::kUdevRuleName);
    EXPECT_EQ(plat::FindUdevRule({etc, lib}, data).path, etc / plat::kUdevRuleName);
}

}  // namespace
