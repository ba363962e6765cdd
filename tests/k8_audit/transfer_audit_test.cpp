/*
 * Checks the exact traffic between the device object and the simulated mouse when memory is read
 * at connection, written by Apply or rewritten by a reset. In the mouse's log, kind S is a set
 * report, G a get and W a command frame. Protocol strips timer traffic from a log, and
 * ExpectCommand and ExpectRead match entries of the rest byte for byte. Tests of a step after the
 * connection clear the log just before it. The last two tests check the profile files on disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "device/device_k8.h"
#include "tests/k8_audit/audit_mouse.h"
#include "tests/k8_audit/audit_reference.h"

namespace {

using audit::AuditRig;
using audit::Seen;

// The settings go to address 0 and the key area to 0xE000, with the checksums the image already
// carries. This has to happen before Connect, whose first read checks them and rewrites the mouse
// on a mismatch.
void LoadDefaultsInto(audit::AuditMouse& m) {
    const auto img = audit::DefaultProfileImage(0);
    std::copy_n(img.begin() + audit::kSettingsAt, 48, m.memory.begin());
    std::copy_n(img.begin() + audit::kKeyAreaAt, 4096, m.memory.begin() + 0xE000);
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Drops the preview reports and LED colour reads that timers add between the steps.
std::vector<Seen> Protocol(const std::vector<Seen>& log) {
    std::vector<Seen> out;
    for (const auto& s : log) {
        if ((s.kind == 'S' && s.Id() == 32) || (s.kind == 'G' && s.Id() == 19))
            continue;
        out.push_back(s);
    }
    return out;
}

// Text for failure messages: a write of 256 bytes at 0xEA00 appears as S66@EA00+256, the frame of
// command 2 as W4/2.
std::string Show(const std::vector<Seen>& log) {
    std::string t;
    for (const auto& s : log) {
        t += s.kind + std::to_string(s.Id());
        if (s.kind == 'W' && s.bytes.size() > 1)
            t += "/" + std::to_string(s.bytes[1]);
        if ((s.Id() == 65 || s.Id() == 66) && s.kind == 'S') {
            char b[32];
            std::snprintf(b, sizeof b, "@%04X+%u", s.Word(1), s.Word(3));
            t += b;
        }
        t += " ";
    }
    return t;
}

// The whole frame is compared, so the bytes after the command must be zero. A failed ASSERT
// returns from this helper, not from the test.
void ExpectCommand(const Seen& s, uint8_t command) {
    ASSERT_EQ(s.kind, 'W');
    ASSERT_EQ(s.bytes.size(), 64u);
    std::vector<uint8_t> want(64, 0);
    want[0] = 4;
    want[1] = command;
    EXPECT_EQ(s.bytes, want) << "command frame " << int(command);
}

// One memory read of n bytes at address: request, one ready poll, data.
void ExpectRead(const std::vector<Seen>& log, std::size_t& i, uint16_t address, uint16_t n) {
    // On entry i must be the index of the request; on return it is past all three transfers, so
    // consecutive calls walk the log. If fewer than three are left, the function returns early and
    // i stays put.
    ASSERT_LT(i + 2, log.size());
    const Seen& req = log[i];
    EXPECT_EQ(req.kind, 'S');
    // Address and length go low byte first: 256 bytes at 0xE100 are requested as 65, 0x00, 0xE1,
    // 0x00, 0x01.
    EXPECT_EQ(req.bytes, (std::vector<uint8_t>{65, uint8_t(address & 0xFF), uint8_t(address >> 8),
                                               uint8_t(n & 0xFF), uint8_t(n >> 8)}));
    EXPECT_EQ(log[i + 1].kind, 'G');
    EXPECT_EQ(log[i + 1].bytes, (std::vector<uint8_t>{64, 2, 0}));
    // The data get has this size for the 48-byte block too: 5 header bytes and room for 256 bytes
    // of data.
    EXPECT_EQ(log[i + 2].kind, 'G');
    EXPECT_EQ(log[i + 2].bytes, (std::vector<uint8_t>{66, 5, 1}));  // 261 bytes
    i += 3;
}

class TransferAuditBus : public ::testing::TestWithParam<bool> {};

TEST_P(TransferAuditBus, InitialReadIsCommandOneThenSeventeenReads) {
    AuditRig rig(GetParam());
    LoadDefaultsInto(rig.Mouse());
    ASSERT_EQ(rig.Connect(), 1);
    ASSERT_TRUE(rig.Settle());
    const auto log = Protocol(rig.Mouse().log);
    // One command frame and 17 reads of three transfers each make 52 entries.
    ASSERT_EQ(log.size(), 1u + 3u * 17u) << Show(log);
    ExpectCommand(log[0], 1);
    std::size_t i = 1;
    ExpectRead(log, i, 0x0000, 48);
    for (int r = 0; r < 16; ++r)
        ExpectRead(log, i, static_cast<uint16_t>(0xE000 + 256 * r), 256);
    EXPECT_TRUE(rig.Device().settingsLoaded);
    // The mouse held the defaults, so nothing needed rewriting; the mirror is the mouse.
    EXPECT_TRUE(std::equal(rig.Device().DeviceMirror().settings.begin(),
                           rig.Device().DeviceMirror().settings.end(), rig.Mouse().memory.begin()));
    EXPECT_TRUE(std::equal(rig.Device().DeviceMirror().keyArea.begin(),
                           rig.Device().DeviceMirror().keyArea.end(),
                           rig.Mouse().memory.begin() + 0xE000));
}

TEST(TransferAudit, ReadyPollRepeatsUntilSet) {
    AuditRig rig;
    LoadDefaultsInto(rig.Mouse());
    rig.Mouse().notReadyPolls = 3;
    ASSERT_EQ(rig.Connect(), 1);
    const auto log = Protocol(rig.Mouse().log);
    // Each of the 17 requests: one set, four ready polls, one data get.
    ASSERT_GE(log.size(), 1u + 6u * 17u) << Show(log);
    // Entry 0 is the command and entry 1 the set request, so 2 to 5 are the polls, three not ready
    // and one ready, and 6 is the data get.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(log[2 + k].bytes, (std::vector<uint8_t>{64, 2, 0}));
    EXPECT_EQ(log[6].Id(), 66);
}

TEST(TransferAudit, DamagedMouseIsRewrittenInFull) {
    AuditRig rig;
    LoadDefaultsInto(rig.Mouse());
    // The address is 0xE7FE. The key data itself stays intact, so the checksum alone has to
    // trigger the rewrite.
    rig.Mouse().memory[0xE000 + 3 * 512 + 510] ^= 1;  // key block 3 checksum
    ASSERT_EQ(rig.Connect(), 1);
    const auto log = Protocol(rig.Mouse().log);
    // After the 52 transfers of the read: command 2, the changed blocks, command 7.
    ASSERT_GT(log.size(), 52u) << Show(log);
    std::vector<Seen> tail(log.begin() + 52, log.end());
    ASSERT_FALSE(tail.empty());
    ExpectCommand(tail.front(), 2);
    ExpectCommand(tail.back(), 7);
    // In the image the key area ends where the settings begin, so kSettingsAt closes the range.
    // The comparison includes the checksum byte that was flipped.
    const auto ref = audit::DefaultProfileImage(0);
    EXPECT_TRUE(std::equal(ref.begin() + audit::kKeyAreaAt, ref.begin() + audit::kSettingsAt,
                           rig.Mouse().memory.begin() + 0xE000));
}

TEST_P(TransferAuditBus, ApplyWithNothingChangedSendsOnlyTwoAndSeven) {
    AuditRig rig(GetParam());
    LoadDefaultsInto(rig.Mouse());
    ASSERT_EQ(rig.Connect(), 1);
    rig.Device().WindowShown();
    ASSERT_TRUE(rig.Settle());
    rig.Mouse().log.clear();
    rig.Device().ApplySettings(true);
    ASSERT_TRUE(rig.Settle());
    const auto log = Protocol(rig.Mouse().log);
    // The profile and the mirror agree, so no block is written, yet both command frames are still
    // sent.
    ASSERT_EQ(log.size(), 2u) << Show(log);
    ExpectCommand(log[0], 2);
    ExpectCommand(log[1], 7);
}

TEST(TransferAudit, ApplyWritesOnlyTheChangedBlocks) {
    AuditRig rig;
    LoadDefaultsInto(rig.Mouse());
    ASSERT_EQ(rig.Connect(), 1);
    rig.Device().WindowShown();
    ASSERT_TRUE(rig.Settle());
    rig.Mouse().log.clear();
    auto& shown = rig.Device().Profile(rig.Device().shownProfile);
    shown.settings.lightSpeed = 2;
    // Key 13 is button 5 in the second layer: block 5, bytes 254.. of it.
    shown.records[13].assignment.events[0] = 0x3006;
    rig.Device().ApplySettings(true);
    const auto log = Protocol(rig.Mouse().log);
    std::vector<std::string> writes;
    for (const auto& s : log)
        if (s.kind == 'S' && s.Id() == 66) {
            char b[32];
            std::snprintf(b, sizeof b, "%04X+%u", s.Word(1), s.Word(3));
            writes.push_back(b);
        }
    // Block 5 starts at 0xE000 + 5 * 512 = 0xEA00. The changed event is at its bytes 258 and 259
    // and the checksum at 510, all in the second half, yet the first half is expected too: a
    // changed block goes out whole, as two writes of 256.
    EXPECT_EQ(writes, (std::vector<std::string>{"0000+48", "EA00+256", "EB00+256"})) << Show(log);
    ExpectCommand(log.front(), 2);
    ExpectCommand(log.back(), 7);
    const uint8_t* blk = &rig.Mouse().memory[0xEA00];
    EXPECT_EQ(blk[254 + 4] | (blk[254 + 5] << 8), 0x3006);
    // The checksum is computed again from what arrived in the mouse, over the 510 bytes before it;
    // for the settings block below it covers 46.
    EXPECT_EQ(audit::Sum16(blk, 510, 0x3EFF), blk[510] | (blk[511] << 8));
    const uint8_t* st = &rig.Mouse().memory[0];
    EXPECT_EQ(st[4], 2);
    EXPECT_EQ(st[31], 0);
    EXPECT_EQ(audit::Sum16(st, 46, 0x3EFF), st[46] | (st[47] << 8));
}

TEST_P(TransferAuditBus, ResetToDefaultsWritesEveryBlockEvenWhenEqual) {
    AuditRig rig(GetParam());
    LoadDefaultsInto(rig.Mouse());
    ASSERT_EQ(rig.Connect(), 1);
    rig.Device().WindowShown();
    ASSERT_TRUE(rig.Settle());
    rig.Mouse().log.clear();
    // The mouse already holds the defaults, so a comparison with the mirror would leave nothing to
    // send, and a reset must not depend on one. Expected are one settings write and 16 key writes
    // in address order.
    rig.Device().ResetShownProfile();
    const auto log = Protocol(rig.Mouse().log);
    std::vector<Seen> writes;
    for (const auto& s : log)
        if (s.kind == 'S' && s.Id() == 66)
            writes.push_back(s);
    ASSERT_EQ(writes.size(), 17u) << Show(log);
    EXPECT_EQ(writes[0].Word(1), 0x0000);
    EXPECT_EQ(writes[0].Word(3), 48);
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(writes[1 + r].Word(1), 0xE000 + 256 * r);
        EXPECT_EQ(writes[1 + r].Word(3), 256);
    }
    ExpectCommand(log.front(), 2);
    ExpectCommand(log.back(), 7);
    // Unused bytes of a write request are zero.
    EXPECT_TRUE(std::all_of(writes[0].bytes.begin() + 5 + 48, writes[0].bytes.end(),
                            [](uint8_t b) { return b == 0; }));
    const auto ref = audit::DefaultProfileImage(0);
    EXPECT_TRUE(std::equal(ref.begin() + audit::kSettingsAt, ref.begin() + audit::kSettingsAt + 48,
                           rig.Mouse().memory.begin()));
    EXPECT_TRUE(std::equal(ref.begin() + audit::kKeyAreaAt, ref.begin() + audit::kSettingsAt,
                           rig.Mouse().memory.begin() + 0xE000));
}

TEST(TransferAudit, ResetProfileFileIsTheReferenceImage) {
    AuditRig rig;
    LoadDefaultsInto(rig.Mouse());
    ASSERT_EQ(rig.Connect(), 1);
    rig.Device().WindowShown();
    ASSERT_TRUE(rig.Settle());
    rig.Device().ShowProfile(3);
    // Gives the reset something to undo, so that a value left in place would show up in the file.
    rig.Device().Profile(3).settings.lightSpeed = 0;
    rig.Device().ResetShownProfile();
    EXPECT_EQ(rig.Device().activeProfile, 3);
    // File names count from 1 and profile indexes from 0, so profile 3 is Default4.
    const auto file = ReadFile(rig.ConfigDir() / "Default4.K8");
    const auto ref = audit::DefaultProfileImage(3);
    ASSERT_EQ(file.size(), ref.size());
    for (std::size_t i = 0; i < ref.size(); ++i)
        ASSERT_EQ(file[i], ref[i]) << "offset " << i << " " << audit::DescribeOffset(i);
}

TEST(TransferAudit, MissingAndDamagedFilesBecomeTheReferenceImage) {
    AuditRig rig;
    LoadDefaultsInto(rig.Mouse());
    rig.CreateDevice();
    // Profile 2 has a file one byte too long, profile 4 a flipped name byte.
    {
        auto good = audit::DefaultProfileImage(2);
        good[0] = 'Q';
        good[audit::kFileSumAt] = 0;
        good[audit::kFileSumAt + 1] = 0;
        // The checksum is made right again after the name change, so only the extra byte can get
        // this file rejected. A Q in the result would show that it had been loaded.
        const uint16_t sum = audit::Sum16(good.data(), audit::kFileSumAt, 0x3EFF);
        good[audit::kFileSumAt] = sum & 0xFF;
        good[audit::kFileSumAt + 1] = sum >> 8;
        good.push_back(0);
        std::ofstream(rig.ConfigDir() / "Default3.K8", std::ios::binary)
            .write(reinterpret_cast<const char*>(good.data()), good.size());
        auto flipped = audit::DefaultProfileImage(4);
        // Here the size is right and the checksum is left stale, so the checksum alone must reject
        // the file.
        flipped[2] ^= 0x01;
        std::ofstream(rig.ConfigDir() / "Default5.K8", std::ios::binary)
            .write(reinterpret_cast<const char*>(flipped.data()), flipped.size());
    }
    // The argument -1 loads all five profiles; the three without a file written above cover the
    // missing case.
    rig.Device().LoadProfiles(-1);
    for (int n = 0; n < 5; ++n) {
        const auto file = ReadFile(rig.ConfigDir() / ("Default" + std::to_string(n + 1) + ".K8"));
        EXPECT_EQ(file, audit::DefaultProfileImage(n)) << "Default" << n + 1 << ".K8";
    }
}

// Each TEST_P above runs once per value, and the suffix shows in the test name which bus was used.
INSTANTIATE_TEST_SUITE_P(Buses, TransferAuditBus, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Socket" : "InProcess"; });

}  // namespace
