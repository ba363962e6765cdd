#include <gtest/gtest.h>

#include <cstdio>

#include "device/device_k8.h"
#include "platform/ui/event_pump.h"
#include "tests/k8_audit/audit_mouse.h"
#include "tests/k8_audit/audit_reference.h"

namespace {

using audit::AuditRig;

void Seal(audit::AuditMouse& m, int block) {
    uint8_t* b = &m.memory[0xE000 + 512 * block];
    const uint16_t sum = audit::Sum16(b, 510, 0x3EFF);
    b[510] = sum & 0xFF;
    b[511] = sum >> 8;
}

std::vector<std::string> MemoryWrites(const std::vector<audit::Seen>& log) {
    std::vector<std::string> w;
    for (const auto& s : log)
        if (s.kind == 'S' && s.Id() == 66) {
            char b[32];
            std::snprintf(b, sizeof b, "%04X+%u", s.Word(1), s.Word(3));
            w.push_back(b);
        }
    return w;
}

// The mouse keeps events but no action ids: the read gives each assignment its menu
// entry, turns unknown ones into "Button off" and rewrites the blocks that changed.
TEST(AdoptAudit, AssignmentsWithoutActionIdsAreMatchedAndRewritten) {
    AuditRig rig;
    auto& m = rig.Mouse();
    const auto img = audit::DefaultProfileImage(0);
    std::copy_n(img.begin() + audit::kSettingsAt, 48, m.memory.begin());
    std::copy_n(img.begin() + audit::kKeyAreaAt, 4096, m.memory.begin() + 0xE000);
    for (int k = 0; k < 8; ++k) {
        m.memory[0xE000 + 512 * k + 1] = 0;
        m.memory[0xE000 + 512 * k + 254 + 1] = 0;
    }
    // Button 2, second layer: a button mask no entry uses.
    m.memory[0xE000 + 512 * 2 + 254 + 4] = 0x77;
    for (int k = 0; k < 8; ++k)
        Seal(m, k);
    ASSERT_EQ(rig.Connect(), 1);

    const auto& p = rig.Device().Profile(0);
    const uint8_t ids[8] = {13, 14, 15, 20, 21, 31, 32, 0};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(p.records[k].assignment.actionId, ids[k]) << "key " << k;
        if (k != 2) {
            EXPECT_EQ(p.records[k + 8].assignment.actionId, ids[k]) << "key " << k + 8;
        }
    }
    const auto& off = p.records[10].assignment;
    EXPECT_EQ(off.type, 7);
    EXPECT_EQ(off.actionId, 77);
    EXPECT_EQ(off.repeatCount, 1);
    EXPECT_EQ(off.eventCount, 0);
    // Blocks 0..6 changed; block 7 (eventCount 0, no match attempted) and the settings
    // did not.
    std::vector<std::string> want;
    for (int k = 0; k < 7; ++k) {
        char b[32];
        std::snprintf(b, sizeof b, "%04X+256", 0xE000 + 512 * k);
        want.push_back(b);
        std::snprintf(b, sizeof b, "%04X+256", 0xE000 + 512 * k + 256);
        want.push_back(b);
    }
    EXPECT_EQ(MemoryWrites(m.log), want);
    EXPECT_EQ(m.memory[0xE000 + 1], 13);
    EXPECT_EQ(m.memory[0xE000 + 512 * 2 + 254 + 1], 77);
}

TEST(AdoptAudit, MouseVanishingMidReadEndsAtOnce) {
    for (int after : {0, 1, 3, 10, 40}) {
        AuditRig rig;
        rig.Mouse().failAfter = after;
        const uint32_t start = plat::TickCount();
        EXPECT_EQ(rig.Connect(), -100) << after;
        EXPECT_LT(plat::TickCount() - start, 1000u) << after;
        EXPECT_FALSE(rig.Device().settingsLoaded);
    }
}

TEST(AdoptAudit, MouseVanishingMidWriteStopsTheRestAndStillMirrors) {
    AuditRig rig;
    ASSERT_EQ(rig.Connect(), 1);  // zero memory: the checksums fail, a full rewrite runs
    // That rewrite ran into a healthy mouse. Now break the next one after a few requests.
    rig.Device().WindowShown();
    ASSERT_TRUE(rig.Settle());
    rig.Mouse().log.clear();
    rig.Mouse().failAfter = 4;  // command 2, one write, its ready poll, one more write
    const uint32_t start = plat::TickCount();
    rig.Device().ResetShownProfile();
    EXPECT_LT(plat::TickCount() - start, 1000u);
    EXPECT_LE(MemoryWrites(rig.Mouse().log).size(), 2u);
    const auto s = rig.Device().Profile(rig.Device().shownProfile).settings.Encode();
    EXPECT_TRUE(std::equal(s.begin(), s.end(), rig.Device().DeviceMirror().settings.begin()));
}

// A ready report that stalls is polled 500 times for a read request, each poll 1 ms
// after the last plus the 2 ms transfer gap: the read fails in seconds, not minutes.
TEST(AdoptAudit, StallingReadyReportEndsTheRead) {
    AuditRig rig;
    rig.Mouse().readyStalls = true;
    const uint32_t start = plat::TickCount();
    EXPECT_EQ(rig.Connect(), -100);
    const uint32_t took = plat::TickCount() - start;
    EXPECT_LT(took, 5000u);
    std::size_t polls = 0;
    for (const auto& s : rig.Mouse().log)
        polls += (s.kind == 'G' && s.Id() == 64) ? 1 : 0;
    EXPECT_EQ(polls, 500u);
    std::printf("stalled read: %zu ready polls in %u ms\n", polls, took);
}

}  // namespace
