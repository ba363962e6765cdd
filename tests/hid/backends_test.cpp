#include "platform/hid/hid_backends.h"

#include "platform/hid/simulator_bus.h"

#include <gtest/gtest.h>

#include "tests/support/echo_model.h"
#include "tests/support/test_core_app.h"

namespace {

TEST(HidBackends, SimulatorPlugsTheModelsInAtEnumeration) {
    TestCoreApp();
    auto controller = plat::MakeHidController({plat::HidBackendKind::Simulator, {}});
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->Enumerate());
    const auto models = plat::MakeSimulatedDevices();
    ASSERT_EQ(controller->Count(), static_cast<int>(models.size()));
    for (std::size_t i = 0; i < models.size(); ++i) {
        const auto* d = controller->Devices()[i];
        EXPECT_EQ(d->Attributes().VendorID, models[i]->Identity().vendorId);
        EXPECT_EQ(d->Attributes().ProductID, models[i]->Identity().productId);
        // Every model's descriptor parses, so its caps are what a HID stack reports.
        EXPECT_NE(d->Caps().UsagePage, 0) << i;
    }
}

TEST(HidBackends, SocketWithoutPeerFailsToEnumerateWithAMessage) {
    TestCoreApp();
    QTemporaryDir dir;
    auto controller = plat::MakeHidController({plat::HidBackendKind::Socket, TempSocketPath(dir)});
    QStringList messages;
    controller->OnMessage = [&](const QString& m) { messages << m; };
    EXPECT_FALSE(controller->Enumerate());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(controller->Count(), 0);
}

}  // namespace

namespace {

// The K8 mouse leaves the bus when it goes wireless and comes back, as a new device,
// when it is wired again; the hosts follow it without being told.
TEST(HidBackends, HostsFollowModelsThatComeAndGoByThemselves) {
    TestCoreApp();
    auto controller = plat::MakeHidController({plat::HidBackendKind::Simulator, {}});
    controller->Enumerate();
    const auto models = plat::MakeSimulatedDevices();
    if (models.size() < 2)
        GTEST_SKIP() << "no K8 models built in";
    const int all = controller->Count();
    ASSERT_EQ(all, 2);
    const uint16_t mousePid = controller->Devices()[0]->Attributes().ProductID;
    auto* bus = static_cast<plat::SimulatorBus*>(controller->Bus());
    sim::DeviceModel* mouse = bus->Model(bus->PluggedIds()[0]);
    std::string reply;
    ASSERT_TRUE(mouse->Control("wireless", reply));
    EXPECT_TRUE(plat::WaitUntil([&] { return controller->Count() == 1; }, 3000));
    ASSERT_TRUE(mouse->Control("wired", reply));
    EXPECT_TRUE(plat::WaitUntil([&] { return controller->Count() == 2; }, 3000));
    bool mouseBack = false;
    for (auto* d : controller->Devices())
        mouseBack = mouseBack || d->Attributes().ProductID == mousePid;
    EXPECT_TRUE(mouseBack);
}

}  // namespace
