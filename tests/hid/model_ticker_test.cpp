/*
 * Tests ModelTicker, the timer that ticks device models only while one of them has work. A model
 * states its need through TickIntervalMs, where 0 means no tick, and calls RequestTick when work
 * arises outside a transfer. Once no model wants a tick the timer is disarmed. WorkModel counts
 * its work down by one per tick, so the tests can expect exact numbers of ticks. The last test
 * repeats this through the two hosts, SimulatorBus and SocketServer.
 */
#include "sim/model_ticker.h"

#include <gtest/gtest.h>

#include "platform/hid/simulator_bus.h"
#include "platform/hid/socket_bus.h"
#include "sim/socket_server.h"
#include "tests/support/echo_model.h"
#include "tests/support/test_core_app.h"

namespace {

// Wants ticks only while it has work: `due` ticks after a write or a wake-up.
class WorkModel : public sim::DeviceModel {
public:
    WorkModel() {
        identity_.vendorId = 0x1D57;
        identity_.productId = 0x38D5;
        identity_.reportDescriptor = VendorDescriptor();
    }
    const sim::DeviceIdentity& Identity() const override { return identity_; }
    // Leaves two ticks of work but does not call RequestTick, so it depends on the host to look at
    // the interval after the transfer.
    int WriteOutput(std::span<const uint8_t> report) override {
        due = 2;
        return static_cast<int>(report.size());
    }
    int SetFeature(std::span<const uint8_t> report) override {
        return static_cast<int>(report.size());
    }
    int GetFeature(std::span<uint8_t> report) override { return static_cast<int>(report.size()); }
    void Tick(uint32_t) override {
        ++ticks;
        // The check is needed because a tick also reaches models without work, and due must not go
        // below zero.
        if (due > 0)
            --due;
        // Runs last, after the counters are up to date, because the callback may take this model
        // off the ticker.
        if (onTick)
            onTick();
    }
    uint32_t TickIntervalMs() const override { return due > 0 ? intervalMs : 0; }
    void Wake(int work) {
        // Set before RequestTick, since the interval is worked out from it; the other way round
        // the ticker could still read 0.
        due = work;
        RequestTick();
    }

    sim::DeviceIdentity identity_;
    uint32_t intervalMs = 5;
    int due = 0;
    int ticks = 0;
    std::function<void()> onTick;
};

TEST(ModelTicker, TicksWhileWorkIsDueAndThenDisarms) {
    TestCoreApp();
    sim::ModelTicker ticker;
    auto model = std::make_shared<WorkModel>();
    ticker.Add(model);
    EXPECT_FALSE(ticker.Armed());  // idle from the start

    model->Wake(3);
    EXPECT_TRUE(ticker.Armed());
    // The work goes 3, 2, 1, 0; the interval is then 0 and the timer stops by itself.
    ASSERT_TRUE(plat::WaitUntil([&] { return !ticker.Armed(); }, 5000));
    EXPECT_EQ(model->ticks, 3);
    EXPECT_EQ(model->due, 0);
}

TEST(ModelTicker, ASoonerNeedIsNotDelayedByALaterOne) {
    TestCoreApp();
    sim::ModelTicker ticker;
    auto slow = std::make_shared<WorkModel>();
    // Ten minutes, far longer than the 5 seconds the test waits, so only the fast model's need can
    // bring a tick in time.
    slow->intervalMs = 600000;
    auto fast = std::make_shared<WorkModel>();
    ticker.Add(slow);
    ticker.Add(fast);
    slow->Wake(5);
    fast->Wake(1);
    // The timer armed for the slow model is brought forward for the fast one.
    ASSERT_TRUE(plat::WaitUntil([&] { return fast->ticks > 0; }, 5000));
    // A tick goes to every model; the slow one still has its work and keeps the timer.
    EXPECT_TRUE(ticker.Armed());
    // Changing the field directly tells the ticker nothing, so Update has to be called for it to
    // read the intervals again.
    slow->due = 0;
    ticker.Update();
    EXPECT_FALSE(ticker.Armed());
}

TEST(ModelTicker, RemovedModelsAreNotTickedAndLoseTheirWakeUp) {
    TestCoreApp();
    sim::ModelTicker ticker;
    auto stays = std::make_shared<WorkModel>();
    auto leaves = std::make_shared<WorkModel>();
    ticker.Add(stays);
    ticker.Add(leaves);
    // A model that takes itself off during a tick (as an unplug from a tick would).
    leaves->onTick = [&] { ticker.Remove(leaves.get()); };
    // Only this model has work. The first tick reaches both models and the second only this one,
    // which gives the counts 1 and 2 below.
    stays->Wake(2);
    ASSERT_TRUE(plat::WaitUntil([&] { return !ticker.Armed(); }, 5000));
    EXPECT_EQ(leaves->ticks, 1);
    EXPECT_EQ(stays->ticks, 2);
    // The model still exists, held by the test, but its request no longer reaches the ticker it
    // was removed from.
    leaves->Wake(5);
    EXPECT_FALSE(ticker.Armed());
}

// Both hosts tick work that a transfer or a model's own wake-up leaves behind.
TEST(ModelTicker, BothHostsTickWorkDueAfterATransferOrAWakeUp) {
    TestCoreApp();
    for (const bool overSocket : {false, true}) {
        auto model = std::make_shared<WorkModel>();
        QTemporaryDir dir;
        sim::SocketServer server;
        std::unique_ptr<plat::HidBus> bus;
        uint64_t id = 0;
        if (overSocket) {
            // The server has to listen before the bus connects in Start. On this path the server
            // holds the model and ticks it.
            ASSERT_TRUE(server.Listen(TempSocketPath(dir)));
            id = server.Plug(model);
            bus = std::make_unique<plat::SocketBus>(TempSocketPath(dir));
        } else {
            auto simulated = std::make_unique<plat::SimulatorBus>();
            // The id is taken from the concrete type before the move, because the test goes on
            // with the HidBus interface only.
            id = simulated->Plug(model);
            bus = std::move(simulated);
        }
        // Start needs a listener, but this test looks only at the model, so the callbacks are
        // empty.
        struct : plat::HidBusListener {
            void BusDeviceAdded(uint64_t, const plat::HidBusDeviceInfo&) override {}
            void BusDeviceRemoved(uint64_t) override {}
            void BusInputReport(uint64_t, std::span<const uint8_t>) override {}
            void BusMessage(const QString&) override {}
        } listener;
        ASSERT_TRUE(bus->Start(&listener)) << overSocket;
        ASSERT_EQ(bus->Open(id, true), 0) << overSocket;
        const uint8_t report[2] = {4, 1};
        ASSERT_EQ(bus->Write(id, report), 2) << overSocket;
        // Both ticks of the write have to be over before the wake-up, so that the third tick can
        // come from nothing else.
        EXPECT_TRUE(plat::WaitUntil([&] { return model->ticks == 2 && model->due == 0; }, 5000))
            << overSocket;
        model->Wake(1);
        EXPECT_TRUE(plat::WaitUntil([&] { return model->ticks == 3; }, 5000)) << overSocket;
    }
}

}  // namespace
