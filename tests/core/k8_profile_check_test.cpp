/*
 * Holds ImpossibleProfileValue to three kinds of input: the factory profiles, which must pass,
 * factory profile 1 with one thing changed at a time, and images of random bytes, which must be
 * refused. A changed profile either passes or is refused with a text that names the changed value.
 * Checksums are recomputed after a change, except where a key block's checksum is itself under
 * test, so that a refusal can be put down to the value.
 */
#include "core/k8_profile_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "core/action_catalogue.h"

namespace core {
namespace {

TEST(ProfileCheck, FactoryProfilesHoldNothingImpossible) {
    for (int n = 0; n < kK8ProfileCount; ++n) {
        const auto why = ImpossibleProfileValue(ProfileImage::Default(n));
        EXPECT_FALSE(why.has_value()) << n << ": " << why.value_or("");
    }
}

// One value changed in a factory profile: the edges the mouse and the pages have pass,
// the first value beyond them does not, and the log names it.
TEST(ProfileCheck, EachValueBeyondWhatTheMouseHasIsNamed) {
    using Change = std::function<void(ProfileImage&)>;
    // The text in named need only occur somewhere in the answer, so a case can ask for as little
    // as "type" or for the full "DPI stage 3 index: 130".
    struct Case {
        const char* what;
        Change change;
        const char* named;  // nullptr: still possible
    };
    // A DPI index n stands for (n + 1) * 200: 129 is 26000 DPI, the highest that passes, and 130
    // is 26200. In the lighting effect 0x80 is the multi-colour flag, so 0x86 is effect 6 with the
    // flag and 0x87 is refused for its effect 7.
    const Case cases[] = {
        {"8000 Hz", [](auto& p) { p.settings.reportRate = kRate8000Hz; }, nullptr},
        {"1000 Hz", [](auto& p) { p.settings.reportRate = kRate1000Hz; }, nullptr},
        {"report rate 3", [](auto& p) { p.settings.reportRate = 3; }, "report rate"},
        {"report rate 0", [](auto& p) { p.settings.reportRate = 0; }, "report rate"},
        {"report rate 16", [](auto& p) { p.settings.reportRate = 16; }, "report rate"},
        {"stage 5 current", [](auto& p) { p.settings.dpiStage = 4; }, nullptr},
        {"stage 6 current", [](auto& p) { p.settings.dpiStage = 5; }, "current DPI stage"},
        {"lighting on 2", [](auto& p) { p.settings.lightOn = 2; }, "lighting on"},
        {"effect 6, multi-colour", [](auto& p) { p.settings.lightEffect = 0x86; }, nullptr},
        {"effect 7", [](auto& p) { p.settings.lightEffect = 7; }, "lighting effect"},
        {"effect 7, multi-colour", [](auto& p) { p.settings.lightEffect = 0x87; },
         "lighting effect"},
        {"effect 127", [](auto& p) { p.settings.lightEffect = 0x7F; }, "lighting effect"},
        {"speed 3", [](auto& p) { p.settings.lightSpeed = 3; }, nullptr},
        {"speed 4", [](auto& p) { p.settings.lightSpeed = 4; }, "lighting speed"},
        {"brightness 4", [](auto& p) { p.settings.lightBrightness = 4; }, "brightness"},
        {"26000 DPI", [](auto& p) { p.settings.dpiStages[4].dpiIndex = 129; }, nullptr},
        {"200 DPI", [](auto& p) { p.settings.dpiStages[0].dpiIndex = 0; }, nullptr},
        {"26200 DPI", [](auto& p) { p.settings.dpiStages[2].dpiIndex = 130; },
         "DPI stage 3 index: 130"},
        {"51200 DPI", [](auto& p) { p.settings.dpiStages[0].dpiIndex = 255; }, "DPI stage 1 index"},
        {"stage enabled 2", [](auto& p) { p.settings.dpiStages[1].enabled = 2; },
         "DPI stage 2 enabled"},
        {"compound key 2", [](auto& p) { p.settings.comboKey = 2; }, "compound key"},
        {"key block checksum", [](auto& p) { p.keyArea[3].checksum ^= 1; },
         "key block 4: checksum"},
        {"key block type 1",
         [](auto& p) {
             // Indexes here count from 0 and the answer counts from 1: keyArea[5] and layers[1]
             // are reported as key block 6 layer 2.
             p.keyArea[5].layers[1].type = 1;
             // Leaves the type as the one thing wrong with the block; a stale block checksum is a
             // refusal of its own, as the case before this one shows.
             p.keyArea[5].UpdateChecksum();
         },
         "key block 6 layer 2 type"},
        {"key block type 10",
         [](auto& p) {
             p.keyArea[0].layers[0].type = 10;
             p.keyArea[0].UpdateChecksum();
         },
         "key block 1 layer 1 type"},
        {"key block type bit 4",
         [](auto& p) {
             // Adds bit 4 and keeps the factory type in the other bits, so a check that masked the
             // upper bits away would let this through.
             p.keyArea[0].layers[0].type |= 0x10;
             p.keyArea[0].UpdateChecksum();
         },
         "type"},
        {"126 events",
         [](auto& p) {
             p.keyArea[7].layers[0].eventCount = 126;
             p.keyArea[7].UpdateChecksum();
         },
         "key block 8 layer 1 event count"},
        {"a repeat until pressed again",
         [](auto& p) {
             p.records[2].assignment = ActionEntry(kActionMacro);
             // The repeat flag shares the byte with the type. The check has to accept the macro
             // type with this flag set, although it refuses the stray bit 4 above.
             p.records[2].assignment.type |= kToggleRepeatFlag;
             p.PrepareForDevice();
         },
         nullptr},
        {"record type 11", [](auto& p) { p.records[9].assignment.type = 11; },
         "button record 10 type"},
        {"record with 200 events", [](auto& p) { p.records[15].assignment.eventCount = 200; },
         "button record 16 event count"},
        {"cursor speed 20", [](auto& p) { p.pointer.cursorSpeed = 20; }, nullptr},
        {"cursor speed 0", [](auto& p) { p.pointer.cursorSpeed = 0; }, "cursor speed"},
        {"cursor speed 21", [](auto& p) { p.pointer.cursorSpeed = 21; }, "cursor speed"},
        {"double-click 900 ms", [](auto& p) { p.pointer.doubleClickTime = 900; }, nullptr},
        {"double-click 199 ms", [](auto& p) { p.pointer.doubleClickTime = 199; },
         "double-click time"},
        {"double-click 901 ms", [](auto& p) { p.pointer.doubleClickTime = 901; },
         "double-click time"},
        {"acceleration 2", [](auto& p) { p.pointer.acceleration = 2; }, "acceleration"},
        {"multi-colour preset", [](auto& p) { p.pointer.colorPreset = 8; }, nullptr},
        {"preset 9", [](auto& p) { p.pointer.colorPreset = 9; }, "colour preset"},
        {"preset -1", [](auto& p) { p.pointer.colorPreset = -1; }, "colour preset"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so changes do not add up and a refusal belongs to the case
        // at hand.
        ProfileImage p = ProfileImage::Default(1);
        c.change(p);
        // Has to follow the change, since it covers the changed bytes. It does not repair the
        // checksums inside the key blocks, or the key block checksum case could not be refused.
        p.UpdateChecksum();
        const auto why = ImpossibleProfileValue(p);
        if (c.named == nullptr) {
            EXPECT_FALSE(why.has_value()) << c.what << ": " << why.value_or("");
        } else {
            // Must be an ASSERT: the next line dereferences why, which is undefined when it is
            // empty.
            ASSERT_TRUE(why.has_value()) << c.what;
            EXPECT_NE(why->find(c.named), std::string::npos) << c.what << ": " << *why;
        }
    }
}

// A file of random bytes with a right checksum is a profile file by size and checksum
// alone; none of them holds only values the mouse has.
TEST(ProfileCheck, RandomImagesWithARightChecksumAreRefused) {
    // The fixed seed gives the same 200 images on every run, so the index printed with a failure
    // is enough to find the image again.
    std::mt19937 random(26);
    std::array<uint8_t, ProfileImage::kSize> bytes{};
    for (int i = 0; i < 200; ++i) {
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(random());
        // Decode returns an image for any bytes, without a verdict on them. The checksum is then
        // set right, and the round trip through FromFileBytes proves that size and checksum no
        // longer stand in the way, which leaves the values as the reason for the refusal.
        ProfileImage p = ProfileImage::Decode(bytes);
        p.UpdateChecksum();
        ASSERT_TRUE(ProfileImage::FromFileBytes(p.Encode()).has_value());
        EXPECT_TRUE(ImpossibleProfileValue(p).has_value()) << i;
    }
}

}  // namespace
}  // namespace core
