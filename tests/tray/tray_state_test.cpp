/*
 * Checks the decisions behind the tray icon as plain functions, without a window or a device.
 * Receiver reports go through WmInputHidDataIn, which takes a block of seven-byte items and the
 * current hint and returns a new hint, if it changed, plus button actions to post.
 * DecodeButtonActionMessage covers the receiving end, where such an action arrives as message
 * parameters. Item, K8 and Feed build the input, so that a case states just what differs from an
 * ordinary battery or button report.
 */
#include "app/tray_state.h"

#include <gtest/gtest.h>

#include "core/k8_ids.h"

namespace {

// A positive state means available and 0 means unavailable, whatever anyAvailable says; a negative
// state leaves the decision to anyAvailable. So {5, false} is available and {0, true} is not.
TEST(UpdateTrayState, AvailabilityDecidesIconConfigAndWindow) {
    struct Case {
        int state;
        bool anyAvailable;
        bool available;
    };
    const Case cases[] = {
        {-1, true, true}, {-1, false, false}, {1, false, true},
        {5, false, true}, {0, true, false},   {-7, true, true},
    };
    for (const auto& c : cases) {
        const TrayState s = UpdateTrayState(c.state, c.anyAvailable);
        SCOPED_TRACE(testing::Message() << "state " << c.state << " any " << c.anyAvailable);
        EXPECT_EQ(s.pluggedIcon, c.available);
        EXPECT_EQ(s.configEnabled, c.available);
        EXPECT_EQ(s.makeTrayVisible, c.available);
        EXPECT_EQ(s.hideMainWindow, !c.available);
    }
}

TEST(ChooseTrayIcon, FallsBackWithoutIconFiles) {
    // Arguments are plugged, normal icon present, unplugged icon present. Without the normal icon
    // the current one is kept, even if the unplugged one exists; without the unplugged one, the
    // normal icon serves for both.
    EXPECT_EQ(ChooseTrayIcon(true, false, true), TrayIconChoice::Keep);
    EXPECT_EQ(ChooseTrayIcon(false, false, true), TrayIconChoice::Keep);
    EXPECT_EQ(ChooseTrayIcon(true, true, true), TrayIconChoice::Normal);
    EXPECT_EQ(ChooseTrayIcon(false, true, true), TrayIconChoice::Unplugged);
    EXPECT_EQ(ChooseTrayIcon(false, true, false), TrayIconChoice::Normal);
}

// Both ids are stored low byte first: 0x1234 becomes 34 12. The order is report id, first id,
// second id, code, value.
std::vector<uint8_t> Item(uint8_t code, uint8_t value, uint16_t first = 0x1234,
                          uint16_t second = 0x5678, uint8_t reportId = 6) {
    return {reportId,
            static_cast<uint8_t>(first),
            static_cast<uint8_t>(first >> 8),
            static_cast<uint8_t>(second),
            static_cast<uint8_t>(second >> 8),
            code,
            value};
}

RawInputDeviceAnswers K8(bool connected, int index = 0) {
    RawInputDeviceAnswers d;
    d.deviceIndex = index;
    d.wantsRawInput = true;
    // This device owns a single id pair, the default of Item; another pair makes a report count as
    // unowned.
    d.matchesRawInputDevice = [](uint16_t a, uint16_t b) { return a == 0x1234 && b == 0x5678; };
    d.isConnected = connected;
    d.buttonEventCode = core::K8ReceiverButtonEvent;
    d.batteryEventCode = core::K8ReceiverBatteryEvent;
    return d;
}

const QString kTitle = QString::fromLatin1(kApplicationTitle);
const QString kBattery40 = kTitle + "\nBAT: 40%";

ReceiverReportOutcome Feed(const std::vector<uint8_t>& items, const QString& hint,
                           const std::vector<RawInputDeviceAnswers>& devices = {K8(false)},
                           uint32_t itemSize = 7, uint16_t vid = core::MouseVendorId,
                           uint16_t pid = core::K8ReceiverProductId) {
    // Only whole items are counted, and an item size of 0 gives a count of 0 instead of a division
    // by zero.
    const uint32_t count = itemSize == 0 ? 0 : static_cast<uint32_t>(items.size() / itemSize);
    return WmInputHidDataIn(vid, pid, itemSize, count, items, K8ReceiverIdentity(), devices, hint);
}

// An empty hintAfter means the hint stays as it was. The battery level is the low seven bits, so
// 0x85 shows 5% and 0x28 shows 40%. A button needs bit 7 set, and its action keeps the whole code
// 0x83. Items with a wrong report id or a zero id are dropped first, which is why even the 0xFF
// code doesn't reset the hint there.
TEST(WmInputHidDataIn, ReportsToHintAndActions) {
    struct Case {
        const char* what;
        std::vector<uint8_t> items;
        QString hintBefore;
        std::vector<RawInputDeviceAnswers> devices;
        std::optional<QString> hintAfter;
        std::vector<int> actionCodes;
    };
    const std::vector<Case> cases = {
        {"battery 0x85 shows 5%", Item(31, 0x85), kTitle, {K8(false)}, kTitle + "\nBAT: 5%", {}},
        {"battery 0x28 shows 40%", Item(31, 0x28), kTitle, {K8(false)}, kBattery40, {}},
        {"same battery twice changes nothing",
         Item(31, 0x28),
         kBattery40,
         {K8(false)},
         std::nullopt,
         {}},
        {"battery 0 keeps the hint", Item(31, 0), kBattery40, {K8(false)}, std::nullopt, {}},
        {"0xFF resets the hint", Item(0xFF, 0), kBattery40, {K8(false)}, kTitle, {}},
        {"cable connection resets the hint", Item(31, 0x28), kBattery40, {K8(true)}, kTitle, {}},
        {"unowned id pair resets the hint",
         Item(31, 0x28, 0x1111, 0x2222),
         kBattery40,
         {K8(false)},
         kTitle,
         {}},
        {"no listening device resets the hint", Item(31, 0x28), kBattery40, {}, kTitle, {}},
        {"button with bit 7 posts",
         Item(17, 0x83),
         kBattery40,
         {K8(false, 2)},
         std::nullopt,
         {0x83}},
        {"button with bit 7 clear posts nothing",
         Item(17, 0x03),
         kBattery40,
         {K8(false)},
         std::nullopt,
         {}},
        {"button over cable posts nothing", Item(17, 0x83), kTitle, {K8(true)}, std::nullopt, {}},
        {"unknown code keeps the hint", Item(40, 0x83), kBattery40, {K8(false)}, std::nullopt, {}},
        {"wrong report id is skipped",
         Item(31, 0x28, 0x1234, 0x5678, 5),
         kTitle,
         {K8(false)},
         std::nullopt,
         {}},
        {"zero first id is skipped",
         Item(0xFF, 0, 0, 0x5678),
         kBattery40,
         {K8(false)},
         std::nullopt,
         {}},
        {"zero second id is skipped",
         Item(0xFF, 0, 0x1234, 0),
         kBattery40,
         {K8(false)},
         std::nullopt,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = Feed(c.items, c.hintBefore, c.devices);
        EXPECT_EQ(out.newHint, c.hintAfter);
        std::vector<int> codes;
        for (const auto& a : out.actions)
            codes.push_back(a.code);
        EXPECT_EQ(codes, c.actionCodes);
    }
}

TEST(WmInputHidDataIn, ButtonActionNamesTheDevice) {
    RawInputDeviceAnswers other = K8(false, 0);
    // The first device refuses the ids, so the action must carry the index of the second, which
    // owns them.
    other.matchesRawInputDevice = [](uint16_t, uint16_t) { return false; };
    const auto out = Feed(Item(17, 0xC5), kTitle, {other, K8(false, 1)});
    ASSERT_EQ(out.actions.size(), 1u);
    EXPECT_EQ(out.actions[0].code, 0xC5);
    EXPECT_EQ(out.actions[0].deviceIndex, 1);
}

TEST(WmInputHidDataIn, ItemsOfOneBlockInOrder) {
    std::vector<uint8_t> items = Item(31, 0x28);
    const auto reset = Item(0xFF, 0);
    const auto button = Item(17, 0x81);
    items.insert(items.end(), button.begin(), button.end());
    items.insert(items.end(), reset.begin(), reset.end());
    const auto out = Feed(items, kTitle);
    // The new hint is compared with the one before the whole block, not after each item. The
    // button between the two hint changes still gives its action.
    EXPECT_EQ(out.newHint, std::nullopt);  // 40% then back to the title
    ASSERT_EQ(out.actions.size(), 1u);
}

TEST(WmInputHidDataIn, BlocksFromElsewhereAreIgnored) {
    const auto battery = Item(31, 0x28);
    // Starts with a valid battery item, so reading it as seven bytes would yield a hint; an item
    // size of 8 has to rule the block out.
    std::vector<uint8_t> wide = battery;
    wide.push_back(0);
    EXPECT_FALSE(Feed(battery, kTitle, {K8(false)}, 7, 0x1234).newHint);
    EXPECT_FALSE(Feed(battery, kTitle, {K8(false)}, 7, core::MouseVendorId, 0x38D5).newHint);
    EXPECT_FALSE(Feed(wide, kTitle, {K8(false)}, 8).newHint);
    EXPECT_FALSE(Feed(std::vector<uint8_t>(64, 6), kTitle, {K8(false)}, 64).newHint);
    // Carries the right report id but ends before the value byte.
    EXPECT_FALSE(Feed({6, 1, 0, 1, 0, 31}, kTitle, {K8(false)}, 6).newHint);
    EXPECT_FALSE(Feed({}, kTitle, {K8(false)}, 7).newHint);
}

TEST(WmInputHidDataIn, BlockShorterThanItsCountIsReadAsFarAsItGoes) {
    const auto battery = Item(31, 0x28);
    // The call claims five items, 35 bytes, but passes seven. The first item is used and the
    // missing four must not be read.
    const auto out = WmInputHidDataIn(core::MouseVendorId, core::K8ReceiverProductId, 7, 5, battery,
                                      K8ReceiverIdentity(), {K8(false)}, kTitle);
    EXPECT_EQ(out.newHint, kBattery40);
}

// The low byte of wParam is the button code and the next byte the device index. Bit 7 must be set,
// bit 6 becomes sendString and the low six bits the button: 0x01C5 is device 1, button 5, with
// sendString. Codes 0xF0 and 0xF3, buttons 0x30 and 0x33, are refused, while 0xF4 passes as button
// 0x34. The index must be below the device count, and lParam must equal the application's value.
TEST(DecodeButtonActionMessage, GuardsAndFields) {
    const intptr_t app = 0x4242;
    struct Case {
        uintptr_t wParam;
        intptr_t lParam;
        int devices;
        std::optional<ButtonActionRequest> expected;
    };
    const Case cases[] = {
        {0x0083, app, 1, ButtonActionRequest{0, 3, false}},
        {0x01C5, app, 2, ButtonActionRequest{1, 5, true}},
        {0x01C5, app, 1, std::nullopt},      // unknown device
        {0x0083, app + 1, 1, std::nullopt},  // foreign lParam
        {0x0003, app, 1, std::nullopt},      // bit 7 clear
        {0x00F0, app, 1, std::nullopt},
        {0x00F3, app, 1, std::nullopt},
        {0x00F4, app, 1, ButtonActionRequest{0, 0x34, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.wParam);
        const auto got = DecodeButtonActionMessage(c.wParam, c.lParam, app, c.devices);
        // Must stop the test on a mismatch, because the fields of expected are read below whenever
        // got has a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->deviceIndex, c.expected->deviceIndex);
            EXPECT_EQ(got->button, c.expected->button);
            EXPECT_EQ(got->sendString, c.expected->sendString);
        }
    }
}

}  // namespace
