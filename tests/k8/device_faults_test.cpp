// A mouse that answers badly at connection: stalls, slow ready flags, assignments the
// menu does not know, and macros that come into the macro store.
#include <gtest/gtest.h>

#include "core/action_catalogue.h"
#include "core/k8_ids.h"
#include "core/macro_store.h"
#include "k8_fixture.h"
#include "platform/system/file_io_adapter.h"

namespace {

using k8test::Rig;

void WriteKeyBlock(sim::K8System& system, int button, const core::KeyBlock& block) {
    const auto bytes = block.Encode();
    for (int half = 0; half < 2; ++half) {
        std::vector<uint8_t> w(261, 0);
        w[0] = 66;
        const uint16_t address = static_cast<uint16_t>(0xE000 + 512 * button + 256 * half);
        w[1] = static_cast<uint8_t>(address);
        w[2] = static_cast<uint8_t>(address >> 8);
        w[4] = 1;  // count 256
        std::copy_n(bytes.begin() + 256 * half, 256, w.begin() + 5);
        ASSERT_EQ(system.Mouse()->SetFeature(w), 261);
    }
}

TEST(K8Faults, AStallAtConnectionIsRetriedLater) {
    struct Case {
        const char* fault;
        int first;
    } cases[] = {
        {"fault stall 1", -100},   // the status command is refused
        {"fault stall 3", -100},   // a ready poll fails and then a data read
        {"fault not-ready 3", 1},  // the ready flag only comes late
        {"fault drop", -100},      // the status answer never comes
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.Control(c.fault);
        EXPECT_EQ(rig.Device().PollConnection(), c.first) << c.fault;
        if (c.first == -100) {
            EXPECT_FALSE(rig.Device().settingsLoaded);
            EXPECT_EQ(rig.Connect(), 1) << c.fault;
        }
        EXPECT_TRUE(rig.Device().settingsLoaded) << c.fault;
    }
}

TEST(K8Faults, UnknownAssignmentsMakeTheMouseBeRewritten) {
    Rig rig;
    core::KeyBlock block;
    core::ButtonAssignment unknown;  // no action id, events no menu entry has
    unknown.eventCount = 1;
    unknown.events[0] = 0x2003;
    block.layers = {unknown, core::ActionEntry(4)};
    block.UpdateChecksum();
    WriteKeyBlock(rig.System(), 2, block);
    ASSERT_EQ(rig.Connect(), 1);
    auto& dev = rig.Device();
    const auto& record = dev.Profile(dev.activeProfile).records[2];
    EXPECT_EQ(record.assignment, core::ActionEntry(core::kActionKeyDisabled));
    EXPECT_EQ(dev.Profile(dev.activeProfile).records[10].assignment, core::ActionEntry(4));
    // The mouse now holds "Button off" for that layer.
    const auto mem = rig.System().Memory();
    std::array<uint8_t, 512> stored;
    std::copy_n(mem.begin() + 0xE000 + 512 * 2, 512, stored.begin());
    EXPECT_EQ(core::KeyBlock::Decode(stored).layers[0],
              core::ActionEntry(core::kActionKeyDisabled));
    EXPECT_EQ(k8test::Commands(rig.Log()), (std::vector<uint8_t>{1, 2, 7}));
}

TEST(K8Faults, MacrosReadFromTheMouseJoinTheMacroStore) {
    Rig rig;
    plat::FileIoAdapter io;
    core::MacroStore store(io, rig.ConfigDir() / "macro.kiv");
    rig.Device().SetMacroStore(&store);
    core::ButtonAssignment macro = core::MacroTemplate();
    macro.eventCount = 2;
    macro.events[0] = 0x0004;
    macro.events[1] = 0x4004;
    core::KeyBlock block;
    block.layers = {macro, core::ActionEntry(5)};
    block.UpdateChecksum();
    WriteKeyBlock(rig.System(), 4, block);
    ASSERT_EQ(rig.Connect(), 1);
    const auto& record = rig.Device().Profile(0).records[4];
    EXPECT_EQ(record.Name(), u"[00000]");
    EXPECT_EQ(record.assignment.eventCount, 2);
    store.LoadStore(false);
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.Slot(0).Name(), u"[00000]");
    // A macro with an action id matches the menu's macro entry: the mouse stays as it is.
    EXPECT_EQ(k8test::Commands(rig.Log()), std::vector<uint8_t>{1});
}

}  // namespace
