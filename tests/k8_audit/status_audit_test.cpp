/*
 * Pushes status reports from the simulated mouse into the device object and checks what they
 * change: the active profile, the mirror of the mouse's memory, the page refresh count and the
 * preview reports. Status builds a report, and Start brings a rig to a quiet, connected state with
 * an empty log. A typical test then sends a report, settles the rig and only afterwards reads the
 * result. The last tests look at the next Apply and at a discard.
 */
#include <gtest/gtest.h>

#include "device/device_k8.h"
#include "tests/k8_audit/audit_mouse.h"
#include "tests/k8_audit/audit_reference.h"

namespace {

using audit::AuditRig;

// The fields start at r[3], and data bytes are counted from r[1], so fields[5] lands in r[8],
// which is data byte 7. The loop bound drops fields that would run past the end of a short report.
std::vector<uint8_t> Status(std::array<uint8_t, 9> fields, std::size_t dataBytes = 63) {
    std::vector<uint8_t> r(1 + dataBytes, 0);
    r[0] = 4;
    r[1] = 1;
    for (std::size_t i = 0; i < fields.size() && 3 + i < r.size(); ++i)
        r[3 + i] = fields[i];
    return r;
}

// The mouse gets valid default contents first, so that the connection finds no damaged memory to
// rewrite. The log is cleared last, so later counts cover only what the test causes. A failed
// ASSERT in here leaves this helper only; the calling test runs on.
void Start(AuditRig& rig) {
    const auto img = audit::DefaultProfileImage(0);
    std::copy_n(img.begin() + audit::kSettingsAt, 48, rig.Mouse().memory.begin());
    std::copy_n(img.begin() + audit::kKeyAreaAt, 4096, rig.Mouse().memory.begin() + 0xE000);
    ASSERT_EQ(rig.Connect(), 1);
    rig.Device().WindowShown();
    ASSERT_TRUE(rig.Settle());
    rig.Mouse().log.clear();
}

int Previews(const std::vector<audit::Seen>& log) {
    int n = 0;
    for (const auto& s : log)
        n += (s.kind == 'S' && s.Id() == 32) ? 1 : 0;
    return n;
}

struct StatusCase {
    uint8_t rate, stage, on;
    uint8_t wantRate, wantStage, wantOn;
};

TEST(StatusAudit, FieldRulesAndMirror) {
    // Defaults: rate 1, stage 2, on 1.
    const StatusCase cases[] = {
        {3, 2, 1, 1, 2, 1},   {0, 2, 1, 1, 2, 1}, {16, 2, 1, 1, 2, 1}, {2, 2, 1, 2, 2, 1},
        {4, 2, 1, 4, 2, 1},   {8, 2, 1, 8, 2, 1}, {1, 5, 1, 1, 2, 1},  {1, 255, 1, 1, 2, 1},
        {1, 4, 1, 1, 4, 1},   {1, 0, 1, 1, 0, 1}, {1, 2, 7, 1, 2, 1},  {1, 2, 0, 1, 2, 0},
        {6, 9, 200, 1, 2, 1},
    };
    // Each case needs a fresh rig, because a refused field is expected to keep its default: rate 3
    // leaves 1, stage 5 leaves 2. The case {6, 9, 200} shows that a refused rate and stage do not
    // stop the remaining fields from being stored.
    for (const auto& c : cases) {
        AuditRig rig;
        Start(rig);
        const int refreshes = rig.Device().pageRefreshCount;
        rig.Mouse().Send(Status({c.rate, c.stage, c.on, 0x85, 2, 3, 10, 20, 30}));
        ASSERT_TRUE(rig.Settle());
        const auto s = rig.Device().Profile(rig.Device().activeProfile).settings.Encode();
        SCOPED_TRACE("rate " + std::to_string(c.rate) + " stage " + std::to_string(c.stage) +
                     " on " + std::to_string(c.on));
        EXPECT_EQ(s[0], c.wantRate);
        EXPECT_EQ(s[1], c.wantStage);
        EXPECT_EQ(s[2], c.wantOn);
        EXPECT_EQ(s[3], 0x85);
        EXPECT_EQ(s[4], 3);  // speed is data byte 7
        EXPECT_EQ(s[5], 2);  // brightness is data byte 6
        EXPECT_EQ(s[37], 10);
        EXPECT_EQ(s[38], 20);
        EXPECT_EQ(s[39], 30);
        for (int i : {0, 1, 2, 3, 4, 5, 37, 38, 39})
            EXPECT_EQ(rig.Device().DeviceMirror().settings[i], s[i]) << "mirror byte " << i;
        EXPECT_GT(rig.Device().pageRefreshCount, refreshes);
        EXPECT_EQ(Previews(rig.Mouse().log), 1);
    }
}

TEST(StatusAudit, DisabledCurrentStageIsEnabled) {
    AuditRig rig;
    Start(rig);
    auto& active = rig.Device().Profile(rig.Device().activeProfile).settings;
    active.dpiStages[3].enabled = 0;
    // Stage 1 is disabled too, to show that only the reported stage, 3, is switched on.
    active.dpiStages[1].enabled = 0;
    rig.Mouse().Send(Status({1, 3, 1, 128, 3, 1, 255, 0, 0}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(active.dpiStage, 3);
    EXPECT_EQ(active.dpiStages[3].enabled, 1);
    EXPECT_EQ(active.dpiStages[1].enabled, 0);
}

TEST(StatusAudit, OtherProfileShownChangesDataButNotDisplayOrPreview) {
    AuditRig rig;
    Start(rig);
    rig.Device().ShowProfile(1);
    ASSERT_TRUE(rig.Settle());
    // Showing profile 1 may itself send previews and refresh pages, so the log and the count start
    // afresh here. Profile 0 is still the active one.
    rig.Mouse().log.clear();
    const int refreshes = rig.Device().pageRefreshCount;
    rig.Mouse().Send(Status({4, 0, 1, 128, 3, 1, 255, 0, 0}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.Device().Profile(0).settings.reportRate, 4);
    EXPECT_EQ(rig.Device().Profile(0).settings.dpiStage, 0);
    EXPECT_EQ(rig.Device().Profile(1).settings.reportRate, 1);
    EXPECT_EQ(rig.Device().pageRefreshCount, refreshes);
    EXPECT_EQ(Previews(rig.Mouse().log), 0);
}

TEST(StatusAudit, PreviewCarriesTheShownBlockMarked) {
    AuditRig rig;
    Start(rig);
    rig.Mouse().Send(Status({1, 4, 1, 128, 3, 1, 255, 0, 0}));
    ASSERT_TRUE(rig.Settle());
    const audit::Seen* preview = nullptr;
    for (const auto& s : rig.Mouse().log)
        if (s.kind == 'S' && s.Id() == 32)
            preview = &s;
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->bytes.size(), 49u);
    // The 49 bytes are the report id and the 48-byte block. Apart from stage 4 the reported values
    // equal the defaults, so only block byte 1 and the two marks differ. The marks sit at 46 and
    // 47, where a stored block has its checksum.
    auto want = audit::DefaultSettingsBlock();
    want[1] = 4;
    want[46] = 0x32;
    want[47] = 0x32;
    EXPECT_EQ(std::vector<uint8_t>(preview->bytes.begin() + 1, preview->bytes.end()),
              std::vector<uint8_t>(want.begin(), want.end()));
}

TEST(StatusAudit, ReportOfSixtyTwoDataBytesIsIgnored) {
    AuditRig rig;
    Start(rig);
    const auto before = rig.Device().Profile(0).settings;
    const auto mirror = rig.Device().DeviceMirror().settings;
    // Rate 4 and stage 0 would be accepted in a full report, so only the missing last byte can
    // keep them out.
    rig.Mouse().Send(Status({4, 0, 0, 3, 0, 0, 1, 2, 3}, 62));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.Device().Profile(0).settings, before);
    EXPECT_EQ(rig.Device().DeviceMirror().settings, mirror);
    EXPECT_EQ(Previews(rig.Mouse().log), 0);
}

TEST(StatusAudit, ShortEchoDoesNotEndAPendingCommand) {
    AuditRig rig;
    Start(rig);
    rig.Mouse().shortEchoFirst = true;
    rig.Mouse().delayMs = 300;
    EXPECT_TRUE(rig.Device().SendCommand(2, 0, nullptr, 0));
    // Read right after SendCommand returns: had the short echo ended the wait, the full one would
    // not have gone out yet.
    EXPECT_TRUE(rig.Mouse().fullEchoSent) << "the 62-byte echo ended the wait";
}

}  // namespace

namespace {

// The mirror takes the reported bytes but keeps its old checksum, so the next Apply
// finds the settings block different and writes it, and nothing else.
TEST(StatusAudit, ApplyAfterAStatusChangeWritesTheSettingsBlockOnly) {
    AuditRig rig;
    Start(rig);
    rig.Mouse().Send(Status({1, 3, 1, 128, 3, 1, 255, 0, 0}));
    ASSERT_TRUE(rig.Settle());
    rig.Mouse().log.clear();
    rig.Device().ApplySettings(true);
    std::vector<std::pair<uint16_t, uint16_t>> writes;
    for (const auto& s : rig.Mouse().log)
        if (s.kind == 'S' && s.Id() == 66)
            writes.emplace_back(s.Word(1), s.Word(3));
    // Address 0 with length 48 is the settings block. The stage is its byte 1, which goes from 2
    // to 3 in the mouse.
    EXPECT_EQ(writes, (std::vector<std::pair<uint16_t, uint16_t>>{{0, 48}}));
    EXPECT_EQ(rig.Mouse().memory[1], 3);
}

TEST(StatusAudit, DiscardEndsThePreviewWithZeroMarks) {
    for (bool closing : {false, true}) {
        AuditRig rig;
        Start(rig);
        rig.Device().DiscardChanges(closing);
        ASSERT_TRUE(rig.Settle());
        std::vector<std::vector<uint8_t>> previews;
        for (const auto& s : rig.Mouse().log)
            if (s.kind == 'S' && s.Id() == 32)
                previews.push_back(s.bytes);
        ASSERT_GE(previews.size(), 1u) << closing;
        // The ending report goes out at once; with a reload, a deferred one may follow.
        const auto& end = previews.front();
        // Indexes 47 and 48 are block bytes 46 and 47, moved up by the report id.
        EXPECT_EQ(end[47], 0);
        EXPECT_EQ(end[48], 0);
        auto want = audit::DefaultSettingsBlock();
        EXPECT_TRUE(std::equal(want.begin(), want.begin() + 46, end.begin() + 1));
        EXPECT_FALSE(rig.Device().LedTimer()->isActive());
    }
}

}  // namespace
