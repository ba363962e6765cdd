// Key capture: Linux key codes as the PC keyboard hook reports them, checked through
// the key tables against the kernel's own HID-usage-to-key mapping, and the capture of
// key events of our windows.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

#include "core/key_codes.h"
#include "platform/widgets/keyboard_capture.h"
#include "tests/support/test_app.h"

namespace plat {
namespace {

// The keys of a 105-key ISO layout by HID usage, with the Linux key code the kernel's
// HID driver gives each (hid-input's keyboard table).
struct LayoutKey {
    uint16_t usage;
    uint16_t evdev;
};
constexpr LayoutKey kIso105[] = {
    {0x04, 30},  {0x05, 48},  {0x06, 46},  {0x07, 32},  {0x08, 18},  {0x09, 33},  {0x0A, 34},
    {0x0B, 35},  {0x0C, 23},  {0x0D, 36},  {0x0E, 37},  {0x0F, 38},  {0x10, 50},  {0x11, 49},
    {0x12, 24},  {0x13, 25},  {0x14, 16},  {0x15, 19},  {0x16, 31},  {0x17, 20},  {0x18, 22},
    {0x19, 47},  {0x1A, 17},  {0x1B, 45},  {0x1C, 21},  {0x1D, 44},  {0x1E, 2},   {0x1F, 3},
    {0x20, 4},   {0x21, 5},   {0x22, 6},   {0x23, 7},   {0x24, 8},   {0x25, 9},   {0x26, 10},
    {0x27, 11},  {0x28, 28},  {0x29, 1},   {0x2A, 14},  {0x2B, 15},  {0x2C, 57},  {0x2D, 12},
    {0x2E, 13},  {0x2F, 26},  {0x30, 27},  {0x32, 43},  {0x33, 39},  {0x34, 40},  {0x35, 41},
    {0x36, 51},  {0x37, 52},  {0x38, 53},  {0x39, 58},  {0x3A, 59},  {0x3B, 60},  {0x3C, 61},
    {0x3D, 62},  {0x3E, 63},  {0x3F, 64},  {0x40, 65},  {0x41, 66},  {0x42, 67},  {0x43, 68},
    {0x44, 87},  {0x45, 88},  {0x46, 99},  {0x47, 70},  {0x48, 119}, {0x49, 110}, {0x4A, 102},
    {0x4B, 104}, {0x4C, 111}, {0x4D, 107}, {0x4E, 109}, {0x4F, 106}, {0x50, 105}, {0x51, 108},
    {0x52, 103}, {0x53, 69},  {0x54, 98},  {0x55, 55},  {0x56, 74},  {0x57, 78},  {0x58, 96},
    {0x59, 79},  {0x5A, 80},  {0x5B, 81},  {0x5C, 75},  {0x5D, 76},  {0x5E, 77},  {0x5F, 71},
    {0x60, 72},  {0x61, 73},  {0x62, 82},  {0x63, 83},  {0x64, 86},  {0x65, 127}, {0xE0, 29},
    {0xE1, 42},  {0xE2, 56},  {0xE3, 125}, {0xE4, 97},  {0xE5, 54},  {0xE6, 100}, {0xE7, 126},
};
static_assert(std::size(kIso105) == 105);

core::KeyCode CodeThroughTheHook(uint32_t evdev) {
    const std::optional<Set1Scan> scan = Set1FromEvdev(evdev);
    if (!scan)
        return 0;
    const core::NoSystemKeyNames names;
    return core::KeyFromHook(names, 0, scan->scanCode, scan->flags).code;
}

TEST(KeyboardCapture, EveryKeyOfA105KeyLayoutGetsItsUsage) {
    for (const LayoutKey& k : kIso105) {
        // The ISO "#" key shares its scan code with the ANSI backslash key, as on a PC.
        const uint16_t expected = k.usage == 0x32 ? 0x31 : k.usage;
        EXPECT_EQ(CodeThroughTheHook(k.evdev), expected)
            << "usage 0x" << std::hex << k.usage << " evdev " << std::dec << k.evdev;
    }
}

TEST(KeyboardCapture, KeysThatShareAScanCodeAreToldApartByTheExtendedFlag) {
    struct Case {
        uint32_t evdev;
        uint32_t scan;
        uint32_t flags;
        core::KeyCode code;
    } const cases[] = {
        {28, 0x1C, 0, 0x28},                                 // Enter
        {96, 0x1C, kHookExtended, 0x58},                     // keypad Enter
        {119, 0x45, 0, 0x48},                                // Pause
        {69, 0x45, kHookExtended, 0x53},                     // NumLock
        {103, 0x48, kHookExtended, 0x52},                    // Up, not keypad 8
        {72, 0x48, 0, 0x60},                                 // keypad 8
        {105, 0x4B, kHookExtended, 0x50},                    // Left
        {106, 0x4D, kHookExtended, 0x4F},                    // Right
        {108, 0x50, kHookExtended, 0x51},                    // Down
        {54, 0x36, kHookExtended, 0xE5},                     // right Shift
        {42, 0x2A, 0, 0xE1},                                 // left Shift
        {115, 0x30, kHookExtended | kHookInjected, 0x80E9},  // volume up
    };
    for (const Case& c : cases) {
        const std::optional<Set1Scan> scan = Set1FromEvdev(c.evdev);
        ASSERT_TRUE(scan) << c.evdev;
        EXPECT_EQ(scan->scanCode, c.scan) << c.evdev;
        EXPECT_EQ(scan->flags, c.flags) << c.evdev;
        EXPECT_EQ(CodeThroughTheHook(c.evdev), c.code) << c.evdev;
    }
    EXPECT_FALSE(Set1FromEvdev(0));
    EXPECT_FALSE(Set1FromEvdev(240));
}

class CaptureWindow : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        window_ = std::make_unique<QWidget>();
        window_->resize(200, 60);
        auto* layout = new QVBoxLayout(window_.get());
        edit_ = new QLineEdit(window_.get());
        layout->addWidget(edit_);
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        edit_->setFocus();
    }
    // A key event as the platform delivers it: to the window, with the xkb keycode.
    void Key(QEvent::Type type, Qt::Key key, const QString& text, uint32_t evdev) {
        QKeyEvent e(type, key, Qt::NoModifier, evdev + 8, 0, 0, text);
        QApplication::sendEvent(window_->windowHandle(), &e);
    }
    std::unique_ptr<QWidget> window_;
    QLineEdit* edit_ = nullptr;
};

TEST_F(CaptureWindow, SwallowedKeysReachNoWidgetAndOthersPass) {
    std::vector<HookKeyEvent> seen;
    KeyboardCapture capture([&](const HookKeyEvent& e) {
        seen.push_back(e);
        return e.scanCode == 0x1E;  // swallow A only
    });
    capture.Start();
    Key(QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"), 30);
    Key(QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"), 30);
    Key(QEvent::KeyPress, Qt::Key_B, QStringLiteral("b"), 48);
    ASSERT_EQ(seen.size(), 3u) << "each key is seen once";
    EXPECT_EQ(seen[0].flags, 0u);
    EXPECT_EQ(seen[1].flags, kHookKeyUp);
    EXPECT_EQ(edit_->text(), QStringLiteral("b"));

    capture.Stop();
    Key(QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"), 30);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(edit_->text(), QStringLiteral("ba"));
}

}  // namespace
}  // namespace plat
