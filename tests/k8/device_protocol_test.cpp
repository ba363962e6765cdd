// The K8 device object against the simulated mouse: transfer sequences, the status
// report rules and what a failed write leaves behind.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "core/action_catalogue.h"
#include "core/k8_ids.h"
#include "core/k8_settings_block.h"
#include "k8_fixture.h"
#include "tests/support/wait_for.h"

namespace {

using k8test::Rig;
using k8test::Transfer;

// One memory request as the log shows it: the request, then ready polls, then (for
// reads) the data.
struct MemoryOp {
    uint8_t id;  // 65 read, 66 write
    uint16_t address;
    uint16_t count;
};

// Only set-feature transfers count, so the get with id 66 that fetches a read's data is not
// mistaken for a write. Address and count are little-endian words at bytes 1 and 3: a request
// starting 66, 0x00, 0xEC has address 0xEC00. Word gives 0 for a report too short to hold the
// field.
std::vector<MemoryOp> MemoryOps(const std::vector<Transfer>& log) {
    std::vector<MemoryOp> ops;
    for (const auto& t : log) {
        if (t.kind == Transfer::SetFeature && (t.Id() == 65 || t.Id() == 66)) {
            ops.push_back({t.Id(), t.Word(1), t.Word(3)});
        }
    }
    return ops;
}

// The exact transfer sequences, in process and over the HID socket protocol.
class K8DeviceOnBus : public ::testing::TestWithParam<k8test::Bus> {};

INSTANTIATE_TEST_SUITE_P(Buses, K8DeviceOnBus,
                         ::testing::Values(k8test::Bus::InProcess, k8test::Bus::Socket),
                         [](const auto& test) {
                             // The suffix becomes part of the test's name, so it must be unique
                             // for each bus and hold only letters, digits or underscores.
                             return test.param == k8test::Bus::Socket ? "Socket" : "InProcess";
                         });

TEST_P(K8DeviceOnBus, InitialReadSequence) {
    Rig rig({}, GetParam());
    ASSERT_EQ(rig.Connect(), 1);
    EXPECT_TRUE(rig.Device().settingsLoaded);
    const auto& log = rig.Log();
    ASSERT_FALSE(log.empty());
    // Byte 0 of a transfer is the report id, so the command number stands at byte 1.
    EXPECT_EQ(log[0].kind, Transfer::Write);
    EXPECT_EQ(log[0].bytes.size(), 64u);
    EXPECT_EQ(log[0].bytes[1], 1);
    EXPECT_EQ(k8test::Commands(log), std::vector<uint8_t>{1});

    std::vector<MemoryOp> expected = {{65, 0x0000, 48}};
    // The key area is 4096 bytes read in 256-byte pieces, from 0xE000 up to a last request at
    // 0xEF00 (i = 15). A key block is 512 bytes, so each takes two requests.
    for (int i = 0; i < 16; ++i)
        expected.push_back({65, static_cast<uint16_t>(0xE000 + 256 * i), 256});
    const auto ops = MemoryOps(log);
    // The sizes must agree before the loop indexes both vectors, hence an assertion that ends the
    // test.
    ASSERT_EQ(ops.size(), expected.size());
    for (std::size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(ops[i].id, expected[i].id) << i;
        EXPECT_EQ(ops[i].address, expected[i].address) << i;
        EXPECT_EQ(ops[i].count, expected[i].count) << i;
    }
    // Each request: set 65 (4 data bytes), poll 64, get 66 (260 data bytes).
    std::size_t i = 1;
    // One settings request plus 16 for the key area. Each takes exactly three log entries, so the
    // first ready poll must already succeed; a second poll would shift all later indexes.
    for (int r = 0; r < 17; ++r) {
        ASSERT_LT(i + 2, log.size() + 1);
        EXPECT_EQ(log[i].kind, Transfer::SetFeature);
        EXPECT_EQ(log[i].bytes.size(), 5u);
        EXPECT_EQ(log[i + 1].kind, Transfer::GetFeature);
        EXPECT_EQ(log[i + 1].Id(), 64);
        EXPECT_EQ(log[i + 2].kind, Transfer::GetFeature);
        EXPECT_EQ(log[i + 2].Id(), 66);
        i += 3;
    }
    // A valid mouse is not rewritten; the status answer is previewed 200 ms later.
    ASSERT_EQ(i + 1, log.size());
    // The index has moved from 1 by 17 * 3 to 52, the last entry of the log.
    EXPECT_EQ(log[i].kind, Transfer::SetFeature);
    EXPECT_EQ(log[i].Id(), 32);
}

// Connecting has filled the mirror from the mouse, and blocks equal to the mirror are skipped.
// Commands 2 and 7 go out all the same, with no memory write between them.
TEST_P(K8DeviceOnBus, ApplyWithNothingChangedFramesNoWrite) {
    Rig rig({}, GetParam());
    ASSERT_EQ(rig.Connect(), 1);
    rig.Log().clear();
    rig.Device().ApplySettings(true);
    EXPECT_EQ(k8test::Commands(rig.Log()), (std::vector<uint8_t>{2, 7}));
    EXPECT_EQ(k8test::CountSet(rig.Log(), 66), 0);
}

TEST(K8Device, ApplyWritesOnlyChangedBlocks) {
    Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    rig.Log().clear();
    auto& shown = rig.Device().Profile(rig.Device().shownProfile);
    // Records are indexed by button plus 8 per layer, so this is record 11. The layers of a button
    // share one key block, which is why the change lands in block 3.
    shown.records[3 + 8].assignment = core::ActionEntry(5);  // button 3, layer 1
    rig.Device().ApplySettings(true);
    const auto ops = MemoryOps(rig.Log());
    // A changed key block goes out whole, in two halves at 0xE600 and 0xE700. The settings block
    // at address 0 is unchanged and must not appear.
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].address, 0xE000 + 512 * 3);
    EXPECT_EQ(ops[1].address, 0xE000 + 512 * 3 + 256);
    auto mem = rig.System().Memory();
    // The test edits only the record, so the key block is encoded after the apply and compared
    // with what the mouse now stores.
    const auto block = shown.keyArea[3].Encode();
    EXPECT_TRUE(std::equal(block.begin(), block.end(), mem.begin() + 0xE000 + 512 * 3));
}

// On a freshly connected mouse, where a plain apply sends no block, a reset must send all 17,
// settings first and then the key area in ascending order.
TEST_P(K8DeviceOnBus, ResetWritesEverything) {
    Rig rig({}, GetParam());
    ASSERT_EQ(rig.Connect(), 1);
    rig.Log().clear();
    rig.Device().ResetShownProfile();
    EXPECT_EQ(k8test::Commands(rig.Log()), (std::vector<uint8_t>{2, 7}));
    std::vector<uint16_t> addresses;
    for (const auto& op : MemoryOps(rig.Log())) {
        EXPECT_EQ(op.id, 66);
        addresses.push_back(op.address);
    }
    std::vector<uint16_t> expected = {0x0000};
    for (int i = 0; i < 16; ++i)
        expected.push_back(static_cast<uint16_t>(0xE000 + 256 * i));
    EXPECT_EQ(addresses, expected);
    for (const auto& t : rig.Log()) {
        if (t.kind == Transfer::SetFeature && t.Id() == 66) {
            // One id byte, two of address, two of count and 256 of data. The settings write has
            // this full length too, although its block is far shorter than 256 bytes.
            EXPECT_EQ(t.bytes.size(), 261u);
        }
    }
}

// Builds the 63 bytes that follow the report id, which callers pass separately as 4. Effect,
// brightness, speed and the three colour bytes all differ, so a field read from a neighbour's
// position fails the comparison.
std::array<uint8_t, 63> Status(uint8_t rate, uint8_t stage, uint8_t on = 1) {
    std::array<uint8_t, 63> d{};
    d[0] = 1;
    d[2] = rate;
    d[3] = stage;
    d[4] = on;
    d[5] = 3;
    d[6] = 2;
    d[7] = 1;
    d[8] = 10;
    d[9] = 20;
    d[10] = 30;
    return d;
}

TEST(K8Device, StatusReportRules) {
    struct Case {
        uint8_t rate, stage, on;
        uint8_t wantRate, wantStage, wantOn;
    } cases[] = {
        {4, 3, 1, 4, 3, 1},  // taken as they are
        {3, 1, 1, 1, 1, 1},  // rate code 3 is not a rate: kept (8000 Hz default)
        {8, 5, 9, 8, 2, 1},  // stage 5 kept (default 2); any non-zero is on
        {2, 0, 0, 2, 0, 0},
    };
    for (const auto& c : cases) {
        // A new rig for each case, so that a value that is kept is the default and not a leftover
        // of the previous case. It is never connected: the report rules work without a mouse.
        Rig rig;
        auto& dev = rig.Device();
        auto d = Status(c.rate, c.stage, c.on);
        ASSERT_TRUE(dev.HandleInputReport(4, d.data(), 63));
        const auto& s = dev.Profile(dev.activeProfile).settings;
        EXPECT_EQ(s.reportRate, c.wantRate);
        EXPECT_EQ(s.dpiStage, c.wantStage);
        EXPECT_EQ(s.lightOn, c.wantOn);
        EXPECT_EQ(s.lightEffect, 3);
        EXPECT_EQ(s.lightBrightness, 2);
        EXPECT_EQ(s.lightSpeed, 1);
        EXPECT_EQ(s.lightColor, (core::Rgb{10, 20, 30}));
        const auto bytes = s.Encode();
        const auto& mirror = dev.DeviceMirror().settings;
        // The status also goes into the mirror, at bytes 0 to 5 and 37 to 39. Without that, the
        // next apply would take what the mouse itself reported for a change and write the settings
        // block back.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 6, mirror.begin()));
        EXPECT_TRUE(std::equal(bytes.begin() + 37, bytes.begin() + 40, mirror.begin() + 37));
    }
}

// The stage byte is a direct index into dpiStages. The mouse is already using stage 4, so the
// profile follows it instead of keeping a current stage that is disabled.
TEST(K8Device, StatusNamingADisabledStageEnablesIt) {
    Rig rig;
    auto& dev = rig.Device();
    dev.Profile(dev.activeProfile).settings.dpiStages[4].enabled = 0;
    auto d = Status(8, 4);
    dev.HandleInputReport(4, d.data(), 63);
    EXPECT_EQ(dev.Profile(dev.activeProfile).settings.dpiStages[4].enabled, 1);
}

TEST(K8Device, StatusFromTheMouseButtonReachesTheActiveProfileAndPreview) {
    Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    auto& dev = rig.Device();
    // Taken after Connect, whose own refreshes must not count.
    const int refreshes = dev.pageRefreshCount;
    rig.Control("dpi-stage 4");
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return dev.Profile(dev.activeProfile).settings.dpiStage == 4; }));
    EXPECT_GT(dev.pageRefreshCount, refreshes);
    EXPECT_TRUE(dev.PreviewTimer()->isActive());
    // The preview is debounced and still pending here, so clearing the log now leaves exactly the
    // one report 32 that this status caused.
    rig.Log().clear();
    ASSERT_TRUE(rig.WaitForPreview());
    ASSERT_EQ(k8test::CountSet(rig.Log(), 32), 1);
    for (const auto& t : rig.Log()) {
        if (t.Id() != 32)
            continue;
        EXPECT_EQ(t.bytes[47], 0x32);
        EXPECT_EQ(t.bytes[48], 0x32);
        EXPECT_EQ(t.bytes[2], 4);  // the stage
    }
}

TEST(K8Device, StatusWhileAnotherProfileIsShownTouchesNeitherDisplayNorPreview) {
    Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    auto& dev = rig.Device();
    ASSERT_EQ(dev.activeProfile, 0);
    dev.ShowProfile(2);
    // ShowProfile may leave a preview of its own pending. It has to go out before the log is
    // cleared, or it would be counted against the status report below.
    ASSERT_TRUE(rig.WaitForPreview());
    const auto shownBefore = dev.Profile(2).settings;
    const int refreshes = dev.pageRefreshCount;
    rig.Log().clear();
    auto d = Status(4, 0);
    ASSERT_TRUE(dev.HandleInputReport(4, d.data(), 63));
    // Returns at once when no preview is pending; had the status started one, it would be sent
    // here and show up in the count of report 32.
    ASSERT_TRUE(rig.WaitForPreview());
    EXPECT_EQ(dev.Profile(0).settings.reportRate, 4);
    EXPECT_EQ(dev.Profile(2).settings, shownBefore);
    EXPECT_EQ(dev.pageRefreshCount, refreshes);
    EXPECT_FALSE(dev.PreviewTimer()->isActive());
    EXPECT_EQ(k8test::CountSet(rig.Log(), 32), 0);
}

// The mouse's own status report against the device's reading of it: the simulated mouse
// encodes it independently, so a lighting byte read from the wrong place on either side
// shows here. Speed and brightness differ, so a swap of the two cannot pass.
TEST(K8Device, StatusFromTheMouseAgreesWithItsStoredSettings) {
    std::vector<uint8_t> memory = sim::K8System().Memory();
    // A view into the memory vector, not a copy: EncodeTo below changes the bytes that are then
    // handed to the simulator.
    const auto at =
        std::span<uint8_t, core::SettingsBlock::kSize>(memory.data(), core::SettingsBlock::kSize);
    core::SettingsBlock stored = core::SettingsBlock::Decode(at);
    stored.lightSpeed = 2;
    stored.lightBrightness = 4;
    stored.lightEffect = 0x85;
    stored.lightColor = core::Rgb{11, 22, 33};
    stored.reportRate = core::kRate2000Hz;
    // Must follow the last field change and precede EncodeTo, so that the stored block carries a
    // checksum matching its contents.
    stored.UpdateChecksum();
    stored.EncodeTo(at);
    sim::K8Options options;
    options.initialMemory = memory;
    Rig rig(options);
    ASSERT_EQ(rig.Connect(), 1);
    auto& dev = rig.Device();
    rig.Control("dpi-stage 3");
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return dev.Profile(dev.activeProfile).settings.dpiStage == 3; }));
    const auto& s = dev.Profile(dev.activeProfile).settings;
    EXPECT_EQ(s.lightSpeed, 2);
    EXPECT_EQ(s.lightBrightness, 4);
    EXPECT_EQ(s.lightEffect, 0x85);
    EXPECT_EQ(s.lightColor, (core::Rgb{11, 22, 33}));
    EXPECT_EQ(s.reportRate, core::kRate2000Hz);
}

// An input report is taken only with id 4 and the full 63 bytes; each of the two calls breaks one
// of these conditions.
TEST(K8Device, ReportOf62BytesIsIgnoredAndDoesNotEndACommand) {
    Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    auto& dev = rig.Device();
    std::array<uint8_t, 63> d{};
    d[0] = 2;
    EXPECT_FALSE(dev.HandleInputReport(4, d.data(), 62));
    EXPECT_FALSE(dev.HandleInputReport(5, d.data(), 63));

    // While command 2 waits for its (late) answer, a short echo arrives first.
    rig.Control("fault delay 300");
    // The timer fires inside SendCommand, which runs the event loop while it waits. Had the
    // 62-byte echo been accepted, the command would end after about 20 ms; the lower bound of 250
    // ms shows that it waited for the real answer, with some slack below the 300 ms delay.
    QTimer::singleShot(20, [&] { dev.DeliverInputReport(dev.hidDevice, 4, d.data(), 62); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(dev.SendCommand(2, 0, nullptr, 0));
    EXPECT_GE(clock.elapsed(), 250);
}

// Byte 0 tells the kinds of input report apart: 1 is a status, 2 here echoes command 2, and 17 is
// a button action.
TEST(K8Device, ButtonActionReportIsAccepted) {
    Rig rig;
    std::array<uint8_t, 63> d{};
    d[0] = 17;
    d[1] = 0x85;
    EXPECT_TRUE(rig.Device().HandleInputReport(4, d.data(), 63));
}

// The mirror takes what was meant to be written, not what the mouse confirmed. A later apply
// therefore sees no difference and sends nothing; a reset, which writes every block, does not
// depend on that comparison.
TEST(K8Device, FailedWriteStillUpdatesTheMirror) {
    Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    auto& dev = rig.Device();
    const auto before = rig.System().Memory();
    dev.Profile(dev.shownProfile).records[0].assignment = core::ActionEntry(5);
    rig.Control("fault fail-writes 1");
    rig.Log().clear();
    dev.ApplySettings(true);
    EXPECT_EQ(k8test::Commands(rig.Log()), (std::vector<uint8_t>{2, 7}));
    const auto after = rig.System().Memory();
    for (std::size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i], before[i]) << "memory changed at " << i;  // nothing reached it
    }
    const auto shownKeys = core::EncodeKeyArea(dev.Profile(dev.shownProfile).keyArea);
    EXPECT_EQ(dev.DeviceMirror().keyArea, shownKeys);
    // The next write without force does not repeat the lost block.
    rig.Log().clear();
    dev.ApplySettings(true);
    EXPECT_EQ(k8test::CountSet(rig.Log(), 66), 0);
}

// The mirror is the device object's: another object (another mouse) neither sees nor
// changes what this one last read or wrote.
TEST(K8Device, EachDeviceObjectKeepsItsOwnMirror) {
    Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    // A copy, since the check at the end needs the values from before the second object existed.
    const K8DeviceMirror first = rig.Device().DeviceMirror();
    const K8DeviceMirror empty;
    // Guards the test itself: if the mirror read from the mouse equalled an empty one, the checks
    // below could not tell a shared mirror from a separate one.
    ASSERT_NE(first.settings, empty.settings);
    {
        TClassDeviceK8 other;
        EXPECT_EQ(other.DeviceMirror().settings, empty.settings);
        EXPECT_EQ(other.DeviceMirror().keyArea, empty.keyArea);
        // The second object is destroyed at the end of this scope, so the final comparison covers
        // its destructor as well as these writes.
        other.DeviceMirror().settings.fill(0xAA);
        other.DeviceMirror().keyArea.fill(0xAA);
    }
    EXPECT_EQ(rig.Device().DeviceMirror().settings, first.settings);
    EXPECT_EQ(rig.Device().DeviceMirror().keyArea, first.keyArea);
}

TEST(K8Device, DamagedMouseMemoryIsRewrittenFromTheActiveProfile) {
    Rig rig;
    rig.System().Mouse();  // memory is shared with the model
    // Break key block 6's checksum through the memory interface itself.
    std::vector<uint8_t> w(261, 0);
    // Laid out like any memory write: id, address low byte first, count, then data from byte 5.
    // One byte is changed (count 1) and the block's checksum is left as it was, so the two no
    // longer agree. This must precede Connect, whose initial read finds the damage.
    w[0] = 66;
    w[1] = 0x00;
    w[2] = 0xEC;  // 0xEC00 = key block 6
    w[3] = 1;
    w[5] = 0x99;
    ASSERT_EQ(rig.System().Mouse()->SetFeature(w), 261);
    ASSERT_EQ(rig.Connect(), 1);
    const auto ops = MemoryOps(rig.Log());
    int writes = 0;
    for (const auto& op : ops)
        writes += op.id == 66;
    // Two writes are the two halves of one key block, at 0xEC00 and 0xED00.
    EXPECT_EQ(writes, 2);  // block 6 only: the profile's settings equal the mouse's
    const auto mem = rig.System().Memory();
    std::array<uint8_t, 512> block;
    std::copy_n(mem.begin() + 0xEC00, 512, block.begin());
    // Checked in the mouse's own memory, because the mirror would look right even if the write had
    // failed.
    EXPECT_TRUE(core::KeyBlock::ChecksumOk(block));
}

TEST(K8Device, MatchDeviceWantsTheConfigurationInterface) {
    Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    ASSERT_NE(rig.Device().hidDevice, nullptr);
    EXPECT_TRUE(rig.Device().MatchDevice(rig.Device().hidDevice));
    EXPECT_FALSE(rig.Device().MatchDevice(nullptr));
}

}  // namespace
