// The kind-5 loader against the simulated mouse: the requests in order, the end of the
// run at the reset, the transfer guard, and a mouse that vanishes at any step.
#include "device/firmware_loader.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include "core/byte_order.h"
#include "core/language_tables.h"
#include "host/host_services.h"
#include "platform/ui/event_pump.h"
#include "sim/k8_firmware.h"
#include "tests/k8/k8_fixture.h"

namespace {

using k8test::Rig;
using k8test::Transfer;

// The flags UpdateDeviceFirmware sets around a loader run.
class LoaderRun {
public:
    explicit LoaderRun(TClassDevice& d) {
        SetUpdatingDevice(&d);
        SetFirmwareUpdating(true);
        SetLoaderMode(true);
    }
    ~LoaderRun() {
        SetLoaderMode(false);
        SetFirmwareUpdating(false);
        SetUpdatingDevice(nullptr);
    }
};

FirmwareFile Image(std::size_t length, uint16_t version) {
    FirmwareFile f;
    f.version = version;
    f.bytes = sim::MakeK8FirmwareImage(length, version);
    return f;
}

std::vector<Transfer> LoaderTransfers(const std::vector<Transfer>& log) {
    std::vector<Transfer> out;
    for (const auto& t : log)
        if (t.Id() == 5)
            out.push_back(t);
    return out;
}

int RunLoader(Rig& rig, const FirmwareFile& file) {
    LoaderRun run(rig.Device());
    return RunNordicLoader(file);
}

// The mouse back on a new enumeration with this firmware, through hot-plug.
bool BackWithFirmware(Rig& rig, int version) {
    return plat::WaitUntil(
        [&] { return rig.Device().IsConnected() && rig.Device().firmwareVersion == version; },
        5000);
}

// The status rows a run shows, as the loader logs them.
class StatusRows : public DebugLogSink {
public:
    StatusRows() {
        CurrentLanguage().Choose(0, 0);
        SetDebugLogSink(this);
    }
    ~StatusRows() override { SetDebugLogSink(nullptr); }
    void AppendLine(const QString& line, const QColor&) override {
        if (line.startsWith(QStringLiteral("[Loader] ")))
            rows.push_back(line.mid(9));
    }
    QStringList rows;
};

TEST(NordicLoader, WritesTheImageInOrderAndTheMouseReturnsThroughHotplug) {
    Rig rig;
    rig.FollowHotplug();
    ASSERT_EQ(rig.Connect(), 1);
    const uint32_t busBefore = rig.Device().hidDevice->BusNumber();
    // Two pages to erase; a last chunk of 10 bytes.
    const FirmwareFile file = Image(4096 + 256 + 10, 0x0020);
    rig.Log().clear();

    EXPECT_EQ(RunLoader(rig, file), 230);

    const auto sent = LoaderTransfers(rig.Log());
    ASSERT_GE(sent.size(), 2u);
    // Erase, 18 writes, check: each a set and its answer; then the reset alone.
    std::vector<Transfer> sets;
    for (const auto& t : sent)
        if (t.kind == Transfer::SetFeature)
            sets.push_back(t);
    ASSERT_EQ(sets.size(), 1u + 18u + 1u + 1u);
    EXPECT_EQ(sets[0].bytes[1], 0x81);
    EXPECT_EQ(sets[0].bytes[5], 2);
    for (std::size_t i = 0; i < 18; ++i) {
        const auto& w = sets[1 + i].bytes;
        ASSERT_EQ(w.size(), 263u);
        EXPECT_EQ(w[1], 0x82);
        EXPECT_EQ(core::GetU16LE(w.data() + 3), i * 256);
        const std::size_t n = std::min<std::size_t>(256, file.bytes.size() - i * 256);
        EXPECT_EQ(w[5], n / 4);
        EXPECT_TRUE(std::equal(w.begin() + 6, w.begin() + 6 + n, file.bytes.begin() + i * 256));
        EXPECT_TRUE(
            std::all_of(w.begin() + 6 + n, w.begin() + 262, [](uint8_t b) { return b == 0; }));
        uint8_t sum = 0;
        for (std::size_t k = 0; k < 262; ++k)
            sum = static_cast<uint8_t>(sum + w[k]);
        EXPECT_EQ(w[262], sum);
    }
    EXPECT_EQ(sets[19].bytes[1], 0x83);
    EXPECT_EQ(sets[20].bytes[1], 0x84);
    EXPECT_EQ(sets[20].bytes[2], 0x32);
    // Every request but the reset is answered before the next goes out.
    for (std::size_t i = 0; i + 1 < sent.size(); ++i) {
        if (sent[i].kind == Transfer::SetFeature && sent[i].bytes[1] != 0x84) {
            EXPECT_EQ(sent[i + 1].kind, Transfer::GetFeature) << i;
        }
    }

    EXPECT_FALSE(IsLoaderMode());
    // Back on a new enumeration with the new firmware.
    ASSERT_TRUE(BackWithFirmware(rig, 0x0020));
    EXPECT_NE(rig.Device().hidDevice->BusNumber(), busBefore);
}

// Once the reset is sent the run is done: success shows at once, with no reboot row and
// no wait for the mouse, which comes back later like any arrival.
TEST(NordicLoader, SuccessShowsWhenTheResetIsSentWithoutWaitingForTheMouse) {
    Rig rig;
    rig.FollowHotplug();
    ASSERT_EQ(rig.Connect(), 1);
    StatusRows log;
    EXPECT_EQ(RunLoader(rig, Image(2048, 0x0025)), 230);
    EXPECT_EQ(log.rows, (QStringList{QStringLiteral("Data written in ..."),
                                     QStringLiteral("Firmware update is successful.")}));
    // The run returned before the mouse restarted.
    EXPECT_EQ(rig.Device().firmwareVersion, 0x18);
    EXPECT_TRUE(BackWithFirmware(rig, 0x0025));
}

TEST(NordicLoader, OtherTransfersAreRefusedWhileTheLoaderRuns) {
    Rig rig;
    rig.FollowHotplug();
    ASSERT_EQ(rig.Connect(), 1);
    rig.Log().clear();
    int attempts = 0;
    int accepted = 0;
    QTimer intruder;
    QObject::connect(&intruder, &QTimer::timeout, [&] {
        if (!IsLoaderMode())
            return;
        ++attempts;
        uint8_t buf[8] = {};
        accepted += rig.Device().SendCommand(0x02, 0, nullptr, 0) ? 1 : 0;
        accepted += rig.Device().GetFeatureReport(65, buf, sizeof buf) ? 1 : 0;
        accepted += rig.Device().SendTickReport() ? 1 : 0;
    });
    intruder.start(3);
    EXPECT_EQ(RunLoader(rig, Image(8192, 0x0021)), 230);
    intruder.stop();
    EXPECT_GT(attempts, 0);
    EXPECT_EQ(accepted, 0);
    // Between the erase and the reset the mouse saw loader reports only.
    const auto& log = rig.Log();
    const auto first =
        std::find_if(log.begin(), log.end(), [](const Transfer& t) { return t.Id() == 5; });
    const auto reset = std::find_if(log.begin(), log.end(), [](const Transfer& t) {
        return t.Id() == 5 && t.kind == Transfer::SetFeature && t.bytes[1] == 0x84;
    });
    ASSERT_NE(reset, log.end());
    EXPECT_TRUE(std::all_of(first, reset + 1, [](const Transfer& t) { return t.Id() == 5; }));
}

TEST(NordicLoader, ImageThatFailsItsChecksSendsNothing) {
    Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    FirmwareFile wrongLength = Image(4096, 0x20);
    core::PutU32LE(wrongLength.bytes.data() + 28, 4097);
    FirmwareFile tooShort = Image(36, 0x20);
    for (const FirmwareFile* f : {&wrongLength, &tooShort}) {
        rig.Log().clear();
        EXPECT_EQ(RunLoader(rig, *f), 223);
        EXPECT_TRUE(LoaderTransfers(rig.Log()).empty());
    }
}

TEST(NordicLoader, MouseThatRejectsTheImageFailsTheRun) {
    Rig rig;
    rig.FollowHotplug();
    ASSERT_EQ(rig.Connect(), 1);
    // The length field agrees, but a byte of the program was damaged on its way.
    FirmwareFile file = Image(2048, 0x22);
    file.bytes[1000] ^= 0x55;
    EXPECT_EQ(RunLoader(rig, file), 225);
    EXPECT_EQ(rig.Device().firmwareVersion, 0x18);
}

TEST(NordicLoader, MouseThatStopsAnsweringEndsTheRunWithTheCauseInTheLog) {
    Rig rig;
    ASSERT_EQ(rig.Connect(), 1);
    rig.Control("fault stall 100000");
    StatusRows log;
    EXPECT_EQ(RunLoader(rig, Image(1024, 0x24)), 225);
    ASSERT_FALSE(log.rows.isEmpty());
    EXPECT_TRUE(log.rows.back().startsWith(QStringLiteral("set feature (report 5, 263 bytes) on ")))
        << log.rows.back().toStdString();
    EXPECT_TRUE(log.rows.back().endsWith(QStringLiteral(": Broken pipe")))
        << log.rows.back().toStdString();
}

// A 1 KiB image takes 13 loader transfers: erase, four writes and the check, each set and
// answered, then the reset. The mouse leaves the bus at each of them in turn.
class NordicLoaderVanish : public ::testing::TestWithParam<int> {};

TEST_P(NordicLoaderVanish, EndsWithTheFailureRowAndRunsAgainAfterReplug) {
    Rig rig;
    rig.FollowHotplug();
    ASSERT_EQ(rig.Connect(), 1);
    const FirmwareFile file = Image(1024, 0x23);
    rig.Control("fault vanish " + std::to_string(GetParam()));
    EXPECT_EQ(RunLoader(rig, file), 225);

    rig.Control("fault clear");
    rig.Control("replug");
    ASSERT_TRUE(plat::WaitUntil([&] { return rig.Device().IsConnected(); }, 5000));
    EXPECT_EQ(RunLoader(rig, file), 230);
    EXPECT_TRUE(BackWithFirmware(rig, 0x23));
}

INSTANTIATE_TEST_SUITE_P(EveryTransfer, NordicLoaderVanish, ::testing::Range(0, 13));

}  // namespace
