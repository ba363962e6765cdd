/*
 * Checks which process state is current as guards begin, nest and end, and what happens to the
 * parts stored in it. Slot creates a part on first use, Peek only looks, and the end of the
 * outermost guard destroys the parts. The Part destructors write to a shared list, from which the
 * tests read the order of destruction and whether a scoped state was still current.
 */
#include "host/process_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/event_pump.h"

namespace {

// Shared by the tests and also filled by parts a test does not check, so it must be cleared before
// an order is compared.
std::vector<std::string> g_destroyed;

// A part that records its end and, like a window freeing its page, may reach another
// part from its destructor.
template <int N>
struct Part {
    int value = 0;
    bool reachOther = false;
    ~Part();
};
template <int N>
Part<N>::~Part() {
    g_destroyed.push_back("part" + std::to_string(N) + ":" +
                          (ProcessState::IsScoped() ? "scoped" : "unscoped"));
    if (reachOther)
        ProcessState::Current().Slot<Part<1>>().value = 99;
}

TEST(ProcessState, GuardsGiveFreshStatesAndAnInnerGuardSharesTheOuter) {
    ProcessState& unscoped = ProcessState::Current();
    unscoped.Slot<Part<3>>().value = 7;
    EXPECT_FALSE(ProcessState::IsScoped());
    // The second round shows that nothing survives: the first one stored 5, yet the slot count is
    // 0 again.
    for (int round = 0; round < 2; ++round) {
        ScopedProcessState outer;
        EXPECT_TRUE(ProcessState::IsScoped());
        EXPECT_NE(&ProcessState::Current(), &unscoped);
        EXPECT_EQ(ProcessState::Current().SlotCount(), 0u) << "round " << round;
        // Peek must not create the part, or the null result here could not be told from a fresh
        // slot.
        EXPECT_EQ(ProcessState::Current().Peek<Part<3>>(), nullptr);
        ProcessState::Current().Slot<Part<3>>().value = 5;
        {
            ScopedProcessState inner;
            EXPECT_EQ(&inner.State(), &outer.State());
            EXPECT_EQ(ProcessState::Current().Slot<Part<3>>().value, 5);
        }
        EXPECT_TRUE(ProcessState::IsScoped()) << "the inner guard ended the outer's state";
        EXPECT_EQ(ProcessState::Current().Slot<Part<3>>().value, 5);
    }
    EXPECT_EQ(&ProcessState::Current(), &unscoped);
    EXPECT_EQ(unscoped.Slot<Part<3>>().value, 7);
}

TEST(ProcessState, PartsEndNewestFirstWhileTheirStateIsCurrent) {
    g_destroyed.clear();
    {
        ScopedProcessState guard;
        ProcessState::Current().Slot<Part<1>>();
        ProcessState::Current().Slot<Part<2>>();
    }
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"part2:scoped", "part1:scoped"}));

    g_destroyed.clear();
    {
        ScopedProcessState guard;
        ProcessState::Current().Slot<Part<2>>().reachOther = true;
        ProcessState::Current().Slot<Part<1>>();
    }
    // The slot made last (1) ends first; slot 2 then reaches for it, gets a new one, and
    // that one ends too.
    EXPECT_EQ(g_destroyed,
              (std::vector<std::string>{"part1:scoped", "part2:scoped", "part1:scoped"}));
    // Had slot 2 been destroyed after the guard stopped being current, its write of 99 would have
    // created this part in the unscoped state.
    EXPECT_EQ(ProcessState::Current().Peek<Part<1>>(), nullptr)
        << "a part of the ended state reached the unscoped one";
}

TEST(ProcessState, TerminationFlagBelongsToTheState) {
    ASSERT_FALSE(plat::IsTerminating());
    {
        ScopedProcessState guard;
        // The call writes to whichever state is current, so the flag vanishes with the guard and
        // the next guard starts with it clear.
        plat::SetTerminating(true);
        EXPECT_TRUE(guard.State().terminating);
        EXPECT_TRUE(plat::IsTerminating());
    }
    EXPECT_FALSE(plat::IsTerminating());
    ScopedProcessState next;
    EXPECT_FALSE(plat::IsTerminating());
}

}  // namespace
