// Giving a button a function on the assignment page: the real menu is opened by a click
// on the button, an item is picked in it, its dialog (if any) is filled in, and the
// record, the caption and, after Apply, the mouse's key block show the choice.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include "app/main_host.h"
#include "components/CenterEdit.h"
#include "controls/button_config_menu.h"
#include "controls/hint_window.h"
#include "core/action_catalogue.h"
#include "core/k8_ids.h"
#include "core/k8_key_block.h"
#include "device/device_k8.h"
#include "device/pages/k8_pages.h"
#include "skin/skin.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/assignment_page.h"
#include "tests/support/menu_picker.h"
#include "tests/support/session_layout.h"
#include "tests/support/when.h"

namespace mainwindow {
namespace {

using testsupport::AssignmentPage;
using testsupport::Pick;
using testsupport::Record;
using testsupport::When;

// Walks an assignment from the menu to the mouse and checks it at each station: the program's
// record, the button's caption and the key block in the simulated memory. A dialog blocks the Pick
// that opens it, so each test first registers with When what to do once the dialog runs, then
// calls Pick, and checks the result after Pick returns. Values seen inside a dialog are copied to
// locals for that reason. Buttons count from 0 while the controls count from 1, so Caption(2)
// reads Btn3.
QString Caption(int button) {
    return FindControl(AssignmentPage(), QStringLiteral("Btn%1").arg(button + 1))->Caption;
}

// A key as the platform delivers it to the window that has the keyboard.
void PressKey(QWidget* window, uint32_t evdev) {
    // The key is sent as unknown, so only the native scan code identifies it. XKB key codes are
    // the evdev code plus 8: 63 for F5 goes out as 71. The window must already have been shown, or
    // it has no window handle.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, Qt::Key_unknown, Qt::NoModifier, evdev + 8, 0, 0);
        QApplication::sendEvent(window->windowHandle(), &e);
    }
}

// Decodes only the assignment at the start of the button's key block; the rest of the block is not
// looked at. The image must reach past that block.
core::ButtonAssignment StoredAssignment(const std::vector<uint8_t>& memory, int button) {
    const std::size_t at = core::K8KeyAreaAddress + button * core::KeyBlock::kSize;
    return core::ButtonAssignment::Decode(std::span<const uint8_t, core::ButtonAssignment::kSize>(
        memory.data() + at, core::ButtonAssignment::kSize));
}

class ButtonAssignment : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = &rig_.Start();
        ASSERT_NE(GetDevice(0), nullptr);
        form_->ShowPage(kK8PageAssignment);
        EXPECT_TRUE(rig_.Settle());
    }
    WindowRig rig_;
    // Points at the form of the current session; a test that restarts the rig has to take the new
    // one from Restart.
    TForm1* form_ = nullptr;
};

TEST_F(ButtonAssignment, CopyWritesCtrlCAndApplyStoresOnlyThatKeyBlock) {
    const auto before = rig_.Memory();
    Pick(2, "Copy");
    EXPECT_EQ(Record(2).assignment, core::ActionEntry(23));
    EXPECT_EQ(Record(2).assignment.events[0], 0x0100);
    EXPECT_EQ(Record(2).assignment.events[1], 0x0006);
    EXPECT_EQ(Caption(2), QStringLiteral("Copy"));

    rig_.Click(form_->MainSkin, QStringLiteral("Apply"));
    EXPECT_TRUE(rig_.Settle());
    const auto after = rig_.Memory();
    // Type and events are compared rather than the whole assignment, because the mouse does not
    // keep the program's action id.
    const core::ButtonAssignment stored = StoredAssignment(after, 2);
    EXPECT_EQ(stored.Type(), core::ActionEntry(23).Type());
    EXPECT_TRUE(stored.SameEvents(core::ActionEntry(23)));
    const std::size_t first = core::K8KeyAreaAddress + 2 * core::KeyBlock::kSize;
    // Every byte outside the half-open range of button 2's block must be as it was, so a write to
    // a neighbouring button or to the settings shows up with its address.
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i < first || i >= first + core::KeyBlock::kSize) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
}

TEST_F(ButtonAssignment, LaunchProgramKeepsTheButtonOnEmptyTextAndShowsTheFileName) {
    const core::MacroRecord before = Record(4);
    // Ok with an empty box must act like a cancel: the whole record is compared, not just its
    // function.
    When([&] { return rig_.Edit().Running(); },
         [&] {
             rig_.Edit().TntEditExeName->clear();
             rig_.Click(rig_.Edit().Page(), QStringLiteral("Ok"));
         });
    Pick(4, "AssignLaunch");
    EXPECT_EQ(Record(4), before) << "an empty text changes nothing";

    QString title;
    When([&] { return rig_.Edit().Running(); },
         [&] {
             title = FindControl(rig_.Edit().Page(), QStringLiteral("Caption Title"))->Caption;
             rig_.Edit().TntEditExeName->setText(QStringLiteral("/usr/games/tetris"));
             rig_.Click(rig_.Edit().Page(), QStringLiteral("Ok"));
         });
    Pick(4, "AssignLaunch");
    EXPECT_EQ(title, QStringLiteral("Launch Program"));
    EXPECT_EQ(Record(4).assignment.actionId, 76);
    EXPECT_EQ(Record(4).assignment.events[0], 0x3084);
    EXPECT_EQ(Caption(4), QStringLiteral("tetris"));
}

TEST_F(ButtonAssignment, ComboKeyStartsFreshOnDoubleClickAndReopensWithItsKey) {
    // The button first gets a function that is not a combo key, so the dialog has nothing to
    // reopen and must start from the catalogue template.
    Pick(3, "MouseBtnLDBClick");
    ASSERT_EQ(Record(3).assignment.actionId, 16);

    core::ButtonAssignment opened;
    When([&] { return rig_.Setup().Running(); },
         [&] {
             TFormSetup& s = rig_.Setup();
             // Copied before the first click, while the buffer still holds what the dialog started
             // with.
             opened = s.EditBuffer().assignment;
             rig_.Click(s.Page(), QStringLiteral("Ctrl"));
             rig_.Click(s.Page(), QStringLiteral("Single Key"));
             PressKey(&s, 63);  // F5
             EXPECT_EQ(s.TntCenterEditKeyboard->text(), QStringLiteral("F5"));
             rig_.Click(s.Page(), QStringLiteral("Ok"));
         });
    Pick(3, "HotKey");
    EXPECT_EQ(opened, core::ActionEntry(core::kActionHotKey)) << "a fresh template";
    const core::ButtonAssignment& a = Record(3).assignment;
    EXPECT_EQ(a.eventCount, 5);
    // Ctrl sits in the first event and F5, USB usage 0x3E, in the fifth; the slots between stay 0
    // because nothing else was chosen.
    EXPECT_EQ(
        (std::array<uint16_t, 5>{a.events[0], a.events[1], a.events[2], a.events[3], a.events[4]}),
        (std::array<uint16_t, 5>{0x0100, 0, 0, 0, 0x003E}));
    EXPECT_EQ(Caption(3), QStringLiteral("Ctrl+F5"));

    QString shown;
    bool ctrl = false;
    When([&] { return rig_.Setup().Running(); },
         [&] {
             shown = rig_.Setup().TntCenterEditKeyboard->text();
             ctrl = IsChecked(rig_.Setup().Page(), QStringLiteral("Ctrl"));
             rig_.Click(rig_.Setup().Page(), QStringLiteral("Cancel"));
         });
    // Taken before the second Pick, so it holds the Ctrl+F5 that the dialog must show again and
    // that Cancel must leave alone.
    const core::MacroRecord kept = Record(3);
    Pick(3, "HotKey");
    EXPECT_EQ(shown, QStringLiteral("F5"));
    EXPECT_TRUE(ctrl);
    EXPECT_EQ(Record(3), kept) << "Cancel changes nothing";
}

// A combo key read back from the mouse keeps its function: a start with no settings files
// takes it from the mouse and writes nothing else over it.
TEST_F(ButtonAssignment, AComboKeySurvivesARestartWithAFreshSettingsFolder) {
    When([&] { return rig_.Setup().Running(); },
         [&] {
             TFormSetup& s = rig_.Setup();
             rig_.Click(s.Page(), QStringLiteral("Ctrl"));
             rig_.Click(s.Page(), QStringLiteral("Single Key"));
             PressKey(&s, 63);  // F5
             rig_.Click(s.Page(), QStringLiteral("Ok"));
         });
    Pick(3, "HotKey");
    ASSERT_EQ(Caption(3), QStringLiteral("Ctrl+F5"));
    rig_.Click(form_->MainSkin, QStringLiteral("Apply"));
    EXPECT_TRUE(rig_.Settle());
    const core::ButtonAssignment combo = StoredAssignment(rig_.Memory(), 3);
    ASSERT_EQ(combo.Type(), core::ActionEntry(core::kActionHotKey).Type());

    // The mouse keeps the events, not the program's action ids.
    bool changed = false;
    // Clears the action id in every layer of the stored key area, so the new session can recognise
    // the combo key only by its type and events. Each block's checksum is renewed after the
    // change, and the area goes back to the address it came from.
    form_ = &rig_.Restart(true, [&](std::vector<uint8_t>& memory) {
        auto area = core::DecodeKeyArea(std::span<const uint8_t, core::kKeyAreaSize>(
            memory.data() + core::K8KeyAreaAddress, core::kKeyAreaSize));
        for (core::KeyBlock& block : area) {
            for (core::ButtonAssignment& layer : block.layers)
                layer.actionId = 0;
            block.UpdateChecksum();
        }
        const auto bytes = core::EncodeKeyArea(area);
        std::copy(bytes.begin(), bytes.end(), memory.begin() + core::K8KeyAreaAddress);
        changed = true;
    });
    form_->ShowPage(kK8PageAssignment);
    EXPECT_TRUE(rig_.Settle());
    // Without this check the test could pass with the action ids still in the memory.
    ASSERT_TRUE(changed);
    const auto now = rig_.Memory();
    EXPECT_TRUE(StoredAssignment(now, 3).SameEvents(combo)) << "the start wrote over the combo key";
    EXPECT_EQ(Record(3).assignment.Type(), combo.Type());
    EXPECT_TRUE(Record(3).assignment.SameEvents(combo));
    EXPECT_EQ(Caption(3), QStringLiteral("Ctrl+F5"));
}

// The setup window lives as long as the program: each opening names keys in the layout
// the session has then.
TEST_F(ButtonAssignment, TheKeyBoxFollowsALayoutSwitch) {
    testsupport::SessionLayout layout("us");
    QString shown;
    // Presses the same physical key in both openings: evdev 44 is Z on a US layout and Y on a
    // German one. Cancel keeps the first opening from leaving a key for the second to reopen with.
    auto pressAndCancel = [&] {
        TFormSetup& s = rig_.Setup();
        rig_.Click(s.Page(), QStringLiteral("Single Key"));
        PressKey(&s, 44);  // right of the left Shift
        shown = s.TntCenterEditKeyboard->text();
        rig_.Click(s.Page(), QStringLiteral("Cancel"));
    };
    When([&] { return rig_.Setup().Running(); }, pressAndCancel);
    Pick(3, "HotKey");
    EXPECT_EQ(shown, QStringLiteral("Z"));
    layout.Switch("de");
    When([&] { return rig_.Setup().Running(); }, pressAndCancel);
    Pick(3, "HotKey");
    EXPECT_EQ(shown, QStringLiteral("Y"));
}

TEST_F(ButtonAssignment, MouseRepeatWithRightButtonAndKeyRepeatCapturedAtOnce) {
    When([&] { return rig_.Setup().Running(); },
         [&] {
             TFormSetup& s = rig_.Setup();
             // The picker is armed before the click, because the popup blocks until an item is
             // chosen. Index 1 is the second item, the right button.
             testmenu::PickFromNextPopup([](QMenu* m) { return m->actions().value(1); });
             rig_.Click(s.Page(), QStringLiteral("btn"));
             s.CenterEditSpeed->setText(QStringLiteral("300"));
             // The box limits the speed at once: 300 becomes 255, which returns as the low byte
             // 0xFF in both 0xC0FF events below.
             EXPECT_EQ(s.CenterEditSpeed->text(), QStringLiteral("255"));
             s.CenterEditRepeat->setText(QStringLiteral("3"));
             rig_.Click(s.Page(), QStringLiteral("Ok"));
         });
    Pick(5, "MouseBtnRepeat");
    const core::ButtonAssignment& m = Record(5).assignment;
    EXPECT_EQ((std::array<uint16_t, 4>{m.events[0], m.events[1], m.events[2], m.events[3]}),
              (std::array<uint16_t, 4>{0x2002, 0xC0FF, 0x6002, 0xC0FF}));
    // The repeat count has its own field and does not lengthen the event list.
    EXPECT_EQ(m.repeatCount, 3);
    EXPECT_EQ(Caption(5), QStringLiteral("RB Click"));

    When([&] { return rig_.Setup().Running(); },
         [&] {
             PressKey(&rig_.Setup(), 115);  // volume up, no click in the box first
             rig_.Click(rig_.Setup().Page(), QStringLiteral("Ok"));
         });
    Pick(6, "KeyboardRepeat");
    const core::ButtonAssignment& k = Record(6).assignment;
    // The low byte 0xE9 is the USB consumer usage for volume up. The key's second event differs
    // from its first only by 0x4000, just as 0x6002 does from 0x2002 for the mouse button above.
    EXPECT_EQ(k.events[0], 0x10E9);
    EXPECT_EQ(k.events[2], 0x50E9);
    EXPECT_EQ(Caption(6), QStringLiteral("Volume+"));
}

// Ok is pressed with nothing entered, so the dialog itself has to turn the empty combination down;
// the old record must survive whole.
TEST_F(ButtonAssignment, ShortcutWithoutKeyOrModifierStoresNothing) {
    const core::MacroRecord before = Record(7);
    When([&] { return rig_.Setup().Running(); },
         [&] { rig_.Click(rig_.Setup().Page(), QStringLiteral("Ok")); });
    Pick(7, "HotKey");
    EXPECT_EQ(Record(7), before);
}

}  // namespace
}  // namespace mainwindow

namespace mainwindow {
namespace {

// CloseWindows runs from inside the open dialog. Pick can return only once that dialog has ended,
// and the unchanged record shows that it ended as a cancel and not as an Ok.
TEST(CloseWindowsTest, ClosingTheOtherWindowsCancelsAnOpenDialog) {
    WindowRig rig;
    TForm1& f = rig.Start();
    f.ShowPage(kK8PageAssignment);
    const core::MacroRecord before = Record(1);
    When([&] { return rig.Setup().Running(); }, [] { CloseWindows(false); });
    Pick(1, "MouseBtnRepeat");
    EXPECT_EQ(Record(1), before);
    EXPECT_FALSE(rig.Setup().isVisible());
    EXPECT_TRUE(f.isVisible()) << "the main window stays";
}

}  // namespace
}  // namespace mainwindow
