/*
 * Checks how the registry builds its table of devices from a list of factories, and how it answers
 * when the list is empty, too long or yields a null object. The factories run in
 * CreateDeviceObjects, and queries by index follow. Demo mode is a process-wide setting, so tests
 * that depend on it set it before creating devices.
 */
#include "device/device_registry.h"

#include <gtest/gtest.h>

#include "tests/device/test_device.h"
#include "tests/support/test_core_app.h"

namespace {

std::vector<TDeviceRegistry::DeviceFactory> Factories(int n) {
    // The list holds n copies of one factory, but each call makes a new object, so no two table
    // entries share a device.
    return std::vector<TDeviceRegistry::DeviceFactory>(
        n, []() -> TClassDevice* { return new TTestDevice(); });
}

TEST(DeviceRegistry, CreatesOneObjectPerFactory) {
    TestCoreApp();
    SetCommandLineModes(false, false);
    TDeviceRegistry registry(Factories(2));
    ASSERT_TRUE(registry.CreateDeviceObjects());
    EXPECT_EQ(registry.DeviceCount, 2);
    EXPECT_EQ(registry.Count(), 2);
    EXPECT_NE(registry.At(1), nullptr);
    // Index 2 is one past the end and gives null instead of reading on.
    EXPECT_EQ(registry.At(2), nullptr);
    EXPECT_FALSE(registry.At(0)->IsVirtual());
    // None is present without hardware.
    EXPECT_FALSE(registry.AnyDeviceAvailable(false));
    EXPECT_FALSE(registry.AnyDeviceConnected());
    registry.FreeDevices();
    EXPECT_EQ(registry.DeviceCount, 0);
    // The entries must be cleared along with the count, so that no pointer to a freed device
    // remains.
    EXPECT_EQ(registry.DeviceTable[0], nullptr);
}

TEST(DeviceRegistry, TableChecksAndTheirMessages) {
    TestCoreApp();
    struct Case {
        int factories;
        bool nullObject;
        const char* message;
    };
    const Case cases[] = {
        {0, false, "deviceMaxCount <= 0"},
        {33, false, "deviceMaxCount > DEVICE_MAX_COUNT!!"},
        {1, true, nullptr},
    };
    for (const auto& c : cases) {
        auto factories = Factories(c.factories);
        // Replaces the first factory by one that returns null. Creation then fails as in the other
        // cases, but without a message.
        if (c.nullObject)
            factories[0] = [] { return static_cast<TClassDevice*>(nullptr); };
        TDeviceRegistry registry(std::move(factories));
        QStringList shown;
        registry.ShowSystemMessage = [&](const QString& m) { shown << m; };
        EXPECT_FALSE(registry.CreateDeviceObjects());
        if (c.message != nullptr) {
            EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.message)});
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
    }
    // Exactly the maximum is still allowed; the limit refuses just what lies above it.
    TDeviceRegistry full(Factories(DEVICE_MAX_COUNT));
    EXPECT_TRUE(full.CreateDeviceObjects());
}

TEST(DeviceRegistry, DemoModeMakesEveryObjectVirtualAndAvailable) {
    TestCoreApp();
    SetCommandLineModes(true, false);
    TDeviceRegistry registry(Factories(2));
    ASSERT_TRUE(registry.CreateDeviceObjects());
    // Devices take the mode when they are created, so switching it off now does not change them
    // and keeps it from reaching later tests.
    SetCommandLineModes(false, false);
    EXPECT_TRUE(registry.At(0)->IsVirtual());
    EXPECT_TRUE(registry.IsDeviceAvailable(1, false));
    EXPECT_FALSE(registry.IsDeviceAvailable(1, true));
    EXPECT_FALSE(registry.IsDeviceAvailable(2, false));
    registry.CurrentDevice = 1;
    // -1 stands for the current device, here index 1.
    EXPECT_TRUE(registry.IsDeviceAvailable(-1, false));
    EXPECT_TRUE(registry.AnyDeviceAvailable(false));
}

}  // namespace
