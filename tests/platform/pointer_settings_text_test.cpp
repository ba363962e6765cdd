#include "platform/system/pointer_settings_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Case {
    const char* text;
    std::optional<int> value;
};

// The desktop's -1..1 on the 1..20 scale; values past the ends are the ends, and "nan"
// or "inf" (numbers to QString::toDouble) are no setting rather than a wrapped one.
TEST(PointerSettingsText, SpeedStaysOnItsScaleWhateverTheDesktopPrints) {
    const Case cases[] = {
        {"0", 10},     {"0.25", 13},  {"-1", 1},      {"1.0", 20}, {"-0.95", 1},
        {"1e300", 20}, {"-1e300", 1}, {"4.29e8", 20}, {"nan", {}}, {"inf", {}},
        {"-inf", {}},  {"fast", {}},  {"", {}},       {"2", 20},   {"int32 0", 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::PointerSpeedOfSetting(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(plat::PointerSpeedOfSetting(std::nullopt), std::nullopt);
}

TEST(PointerSettingsText, DoubleClickTimeIsNoneBeyondAnInt) {
    const Case cases[] = {
        {"uint32 400", 400}, {"int32 650", 650}, {"433.9", 433}, {"2147483647", 2147483647},
        {"2147483648", {}},  {"1e300", {}},      {"-1e300", {}}, {"nan", {}},
        {"inf", {}},         {"uint32 ", {}},    {"double", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::DoubleClickTimeOfSetting(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(PointerSettingsText, AccelerationIsOffOnlyForAFlatProfile) {
    EXPECT_EQ(plat::GnomeAccelerationOfSetting(QStringLiteral("'flat'")), false);
    EXPECT_EQ(plat::GnomeAccelerationOfSetting(QStringLiteral("'adaptive'")), true);
    EXPECT_EQ(plat::KdeAccelerationOfSetting(QStringLiteral("TRUE")), false);
    EXPECT_EQ(plat::KdeAccelerationOfSetting(QStringLiteral("false")), true);
    EXPECT_EQ(plat::KdeAccelerationOfSetting(std::nullopt), std::nullopt);
}

}  // namespace
