/*
 * Checks how the light sync settings become a 50-byte file, are read back and are passed on as an
 * editable record. LightSyncData keeps the settings twice, as saved and as working. Load fills
 * both from the file, or falls back to defaults, tries to write those out and returns false. The
 * file cases run on a MemoryFileIo whose stored bytes can be inspected and damaged, and one case
 * repeats the failures in a real folder through FileIoAdapter. The last test covers the tick count
 * bytes and the timer decision.
 */
#include "core/light_sync_data.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "platform/system/file_io_adapter.h"
#include "tests/support/memory_file_io.h"

namespace {

const std::filesystem::path kDir = "/cfg";
const std::filesystem::path kFile = kDir / "lightSyncData.bin";

TEST(LightSyncData, DefaultsChecksumAndLayout) {
    const core::LightSyncSettings d;
    EXPECT_EQ(core::LightSyncChecksum(d), 0x64F0);
    const auto image = core::EncodeLightSyncFile(d);
    // The checksum follows 48 bytes of settings with its low byte first, so 0x64F0 is stored as F0
    // 64.
    EXPECT_EQ(image[48], 0xF0);
    EXPECT_EQ(image[49], 0x64);
    // effect, rgbMode, brightness, speed, deviceMask, color (red in the low byte).
    const std::vector<uint8_t> head(image.begin(), image.begin() + 16);
    EXPECT_EQ(head, (std::vector<uint8_t>{1, 0, 3, 3, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0}));
}

TEST(LightSyncData, MissingFileIsRecreatedWithDefaults) {
    MemoryFileIo io;
    core::LightSyncData data;
    // Effect 0 differs from the default of 1, so the comparison below passes only if Load itself
    // resets saved.
    data.saved.effect = 0;
    EXPECT_FALSE(data.Load(io, kDir));
    EXPECT_EQ(data.saved, core::LightSyncSettings{});
    EXPECT_EQ(data.working, data.saved);
    ASSERT_EQ(io.files[kFile].size(), 50u);
    EXPECT_EQ(io.files[kFile][48], 0xF0);
    EXPECT_EQ(io.files[kFile][49], 0x64);
}

TEST(LightSyncData, RoundTripKeepsEveryField) {
    MemoryFileIo io;
    core::LightSyncData data;
    data.saved.effect = 3;
    data.saved.rgbMode = 1;
    data.saved.brightness = 2;
    data.saved.speed = 0;
    data.saved.deviceMask = 0x86;
    data.saved.color = 0x00123456;
    data.saved.syncColors[8] = 0x00ABCDEF;
    ASSERT_TRUE(data.Save(io, kDir));
    core::LightSyncData again;
    EXPECT_TRUE(again.Load(io, kDir));
    EXPECT_EQ(again.saved, data.saved);
    EXPECT_EQ(again.working, data.saved);
    EXPECT_EQ(io.writes, 1);  // a good file is not rewritten
}

TEST(LightSyncData, BadFilesCountAsAbsent) {
    core::LightSyncSettings custom;
    custom.effect = 2;
    const auto good = core::EncodeLightSyncFile(custom);
    std::vector<std::pair<const char*, std::vector<uint8_t>>> bad;
    auto changed = std::vector<uint8_t>(good.begin(), good.end());
    // One flipped bit among the settings while bytes 48 and 49 keep the old checksum, so the two
    // no longer agree.
    changed[20] ^= 0x01;
    bad.push_back({"one byte changed", changed});
    auto badSum = std::vector<uint8_t>(good.begin(), good.end());
    badSum[49] ^= 0x80;
    bad.push_back({"checksum changed", badSum});
    // 49 bytes lack the high checksum byte, and the next case has 51. Both are refused because the
    // size must be exactly 50.
    bad.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + 49)});
    auto longer = std::vector<uint8_t>(good.begin(), good.end());
    longer.push_back(0);
    bad.push_back({"long", longer});
    bad.push_back({"empty", {}});
    for (const auto& [what, bytes] : bad) {
        SCOPED_TRACE(what);
        MemoryFileIo io;
        io.files[kFile] = bytes;
        core::LightSyncData data;
        EXPECT_FALSE(data.Load(io, kDir));
        EXPECT_EQ(data.saved, core::LightSyncSettings{});
        const auto expected = core::EncodeLightSyncFile(core::LightSyncSettings{});
        // The bad file is replaced, not just ignored, so the next Load would find a valid default
        // image.
        EXPECT_EQ(io.files[kFile], std::vector<uint8_t>(expected.begin(), expected.end()));
    }
}

// Load returns false for a missing file whether or not the defaults could be written; the settings
// in memory must be usable either way.
TEST(LightSyncData, FailedSaveStillGivesDefaults) {
    MemoryFileIo io;
    io.failWrites = true;
    core::LightSyncData data;
    EXPECT_FALSE(data.Load(io, kDir));
    EXPECT_EQ(data.working, core::LightSyncSettings{});
    EXPECT_TRUE(io.files.empty());
}

TEST(LightSyncData, WorkingRecordCarriesTheStoredChecksum) {
    core::LightSyncData data;
    data.Reset();
    auto record = data.WorkingRecord();
    EXPECT_EQ(record[48], 0xF0);
    EXPECT_EQ(record[49], 0x64);
    record[0] = 0;  // the dialog picked "All light"
    // Bytes 48 and 49 still hold the checksum for effect 1, yet the record is accepted. It changes
    // working and leaves saved alone.
    data.SetWorkingRecord(record);
    EXPECT_EQ(data.working.effect, 0);
    EXPECT_EQ(data.saved.effect, 1);
}

TEST(LightSyncData, RealFilesDeletedOrChangedComeBackAsDefaults) {
    QTemporaryDir tmp;
    const std::filesystem::path dir = tmp.path().toStdString();
    const auto file = dir / core::kLightSyncFileName;
    plat::FileIoAdapter io;
    core::LightSyncData data;
    data.saved.speed = 1;
    ASSERT_TRUE(data.Save(io, dir));

    // The buffer is larger than the file, so a count of 50 proves the exact size and not just a
    // full buffer.
    std::vector<char> bytes(64);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.read(bytes.data(), 64);
        ASSERT_EQ(f.gcount(), 50);
        // Reading past the end set the stream's eof and fail bits; without clearing them the seek
        // and the write would do nothing.
        f.clear();
        f.seekp(3);
        f.put(2);  // speed 1 -> 2 without a new checksum
    }
    core::LightSyncData changed;
    EXPECT_FALSE(changed.Load(io, dir));
    // 3 is the default speed; 1 would be the value saved first and 2 the edited byte.
    EXPECT_EQ(changed.saved.speed, 3);

    std::filesystem::remove(file);
    core::LightSyncData missing;
    EXPECT_FALSE(missing.Load(io, dir));
    std::ifstream f(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), {});
    ASSERT_EQ(bytes.size(), 50u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[48]), 0xF0);
    EXPECT_EQ(static_cast<uint8_t>(bytes[49]), 0x64);
}

TEST(TickCount, ValueAndTimerSteps) {
    EXPECT_EQ(core::EncodeTickCount(0x12345678), (std::array<uint8_t, 4>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(core::kTickCountIntervalMs, 10000);
    EXPECT_EQ(core::kTickCountRetryMs, 1000);
    using S = core::TickTimerState;
    using core::TickTimerStep;
    // A default state sends. Terminating or a disabled timer gives Nothing, while a firmware
    // update, a locked main window or a skin event only postpones the send. The last case shows
    // that terminating wins over a reason to retry.
    EXPECT_EQ(core::DecideTickTimerStep(S{}), TickTimerStep::Send);
    EXPECT_EQ(core::DecideTickTimerStep(S{.terminating = true}), TickTimerStep::Nothing);
    EXPECT_EQ(core::DecideTickTimerStep(S{.timerEnabled = false}), TickTimerStep::Nothing);
    EXPECT_EQ(core::DecideTickTimerStep(S{.firmwareUpdating = true}), TickTimerStep::RetryLater);
    EXPECT_EQ(core::DecideTickTimerStep(S{.mainWindowLocked = true}), TickTimerStep::RetryLater);
    EXPECT_EQ(core::DecideTickTimerStep(S{.skinEventActive = true}), TickTimerStep::RetryLater);
    EXPECT_EQ(core::DecideTickTimerStep(S{.terminating = true, .mainWindowLocked = true}),
              TickTimerStep::Nothing);
}

}  // namespace
