#include "platform/hid/hid_backends.h"

#include <gtest/gtest.h>

#include "tests/hid/test_support.h"

namespace {

TEST(HidBackends, SimulatorPlugsTheModelsInAtEnumeration) {
    TestApp();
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
    TestApp();
    QTemporaryDir dir;
    auto controller = plat::MakeHidController({plat::HidBackendKind::Socket, TempSocketPath(dir)});
    QStringList messages;
    controller->OnMessage = [&](const QString& m) { messages << m; };
    EXPECT_FALSE(controller->Enumerate());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(controller->Count(), 0);
}

}  // namespace
