// The mouse leaving the bus at every transfer of a full write in turn: the write ends,
// nothing crashes, and every profile file stays valid.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "k8_fixture.h"
#include "platform/system/atomic_file.h"
#include "sim/socket_server.h"
#include "tests/support/wait_for.h"

namespace {

// Commands 2 and 7, then per block a write request and a ready poll.
constexpr int kFullWriteTransfers = 2 + 17 * 2;

TEST(K8Vanish, AFullWriteTakesItsKnownTransfers) {
    k8test::Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    rig.Log().clear();
    rig.Device().ResetShownProfile();
    EXPECT_EQ(static_cast<int>(rig.Log().size()), kFullWriteTransfers);
}

// One instance per transfer (and one past the last), so they run side by side.
class K8VanishAt : public ::testing::TestWithParam<int> {};

TEST_P(K8VanishAt, TransferOfAFullWrite) {
    const int n = GetParam();
    k8test::Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    auto& dev = rig.Device();
    dev.LoadProfiles(-1);  // as the pages do when the window is built
    dev.Profile(dev.shownProfile).settings.lightBrightness = 1;
    rig.Control("fault vanish " + std::to_string(n));
    QElapsedTimer clock;
    clock.start();
    dev.ResetShownProfile();
    // A hang would sit in a 5000-poll wait or a 5 s answer wait.
    EXPECT_LT(clock.elapsed(), 4000) << "vanish after " << n;
    if (n < kFullWriteTransfers) {
        EXPECT_TRUE(testsupport::WaitFor([&] {
            return !rig.MousePlugged() &&
                   (dev.hidDevice == nullptr || !dev.hidDevice->IsPluggedIn());
        }));
        EXPECT_EQ(dev.PollConnection(), -1);
    }
    for (int p = 0; p < 5; ++p) {
        auto bytes = plat::ReadWholeFile(dev.ProfileFilePath(p), core::ProfileImage::kSize + 1);
        ASSERT_TRUE(bytes) << "profile " << p;
        EXPECT_TRUE(core::ProfileImage::FromFileBytes(*bytes)) << "profile " << p;
    }
    EXPECT_TRUE(IsMainFormEnabled());
}

INSTANTIATE_TEST_SUITE_P(K8Vanish, K8VanishAt, ::testing::Range(0, kFullWriteTransfers + 1));

// A host that does not hear of the departure: the transfers fail with "no such device"
// and the write still ends at once.
TEST(K8Vanish, UnheardDepartureEndsTheWrite) {
    for (int n : {0, 1, 2, 3, 20}) {
        k8test::Rig rig({}, k8test::Bus::InProcess, false);
        ASSERT_EQ(rig.Connect(), 1);
        rig.Control("fault vanish " + std::to_string(n));
        QElapsedTimer clock;
        clock.start();
        rig.Device().ResetShownProfile();
        EXPECT_LT(clock.elapsed(), 1000) << "vanish after " << n;
        EXPECT_TRUE(rig.MousePlugged());
    }
}

// Over the socket the peer also sees the device leave in the middle of a request.
TEST(K8Vanish, OverTheSocketDuringAFullWrite) {
    for (int n : {0, 1, 2, 17, 35}) {
        k8test::Rig rig({}, k8test::Bus::Socket);
        ASSERT_EQ(rig.Connect(), 1);
        auto& dev = rig.Device();
        dev.LoadProfiles(-1);
        rig.Control("fault vanish " + std::to_string(n));
        QElapsedTimer clock;
        clock.start();
        dev.ResetShownProfile();
        EXPECT_LT(clock.elapsed(), 4000) << "vanish after " << n;
        EXPECT_TRUE(testsupport::WaitFor([&] {
            return dev.hidDevice == nullptr || !dev.hidDevice->IsPluggedIn();
        })) << n;
        EXPECT_EQ(dev.PollConnection(), -1) << n;
        for (int p = 0; p < 5; ++p) {
            auto bytes = plat::ReadWholeFile(dev.ProfileFilePath(p), core::ProfileImage::kSize + 1);
            ASSERT_TRUE(bytes && core::ProfileImage::FromFileBytes(*bytes))
                << n << " profile " << p;
        }
    }
}

// A peer that stops answering the ready poll: each poll times out after a second, so
// the request must end at the first time-out instead of polling thousands of times.
TEST(K8Vanish, UnansweredReadyPollEndsTheWrite) {
    k8test::Rig rig({}, k8test::Bus::Socket);
    ASSERT_EQ(rig.Connect(), 1);
    auto& dev = rig.Device();
    dev.LoadProfiles(-1);
    rig.Server()->faultHook = [](const sim::ServerRequest& r) {
        const bool readyPoll =
            r.type == core::hidsocket::kGetFeature && r.body.size() >= 3 && r.body[2] == 64;
        return readyPoll ? sim::Fault{sim::Fault::Kind::NoAnswer} : sim::Fault{};
    };
    QElapsedTimer clock;
    clock.start();
    dev.ResetShownProfile();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(IsMainFormEnabled());
}

}  // namespace
