// The mouse behind a HID socket peer that once sends a broken frame: the program loses it
// as at an unplug, and has it back, settings read again, once the bus has connected again.
#include <gtest/gtest.h>

#include "core/hid_socket_frames.h"
#include "core/k8_ids.h"
#include "k8_fixture.h"
#include "platform/ui/event_pump.h"
#include "sim/socket_server.h"

namespace {

TEST(K8SocketReconnect, AProtocolErrorLosesTheMouseUntilTheBusConnectsAgain) {
    k8test::Rig rig({}, k8test::Bus::Socket);
    rig.FollowHotplug();
    ASSERT_EQ(rig.Connect(), 1);
    auto& dev = rig.Device();
    const int connections = dev.connectionCount;
    bool broken = false;
    rig.Server()->faultHook = [&](const sim::ServerRequest& r) {
        if (broken || r.type != core::hidsocket::kGetFeature)
            return sim::Fault{};
        broken = true;
        return sim::Fault{sim::Fault::Kind::BadFrame};
    };
    uint8_t colors[core::K8LedColorsLength] = {};
    EXPECT_FALSE(dev.GetFeatureReport(core::K8LedColorsReportId, colors, sizeof colors));
    ASSERT_TRUE(broken);
    EXPECT_TRUE(plat::WaitUntil([&] { return !dev.IsConnected(); }, 2000));
    EXPECT_TRUE(plat::WaitUntil(
        [&] {
            return dev.IsConnected() && dev.settingsLoaded && dev.connectionCount > connections;
        },
        5000));
}

}  // namespace
