// The macro pages of the setup window, opened from the assignment page: recording keys
// into a new macro, row commands, the store file, the selector, and the exchange file.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <fstream>
#include <iterator>

#include "app/main_host.h"
#include "controls/button_config_menu.h"
#include "controls/host_controls.h"
#include "core/action_catalogue.h"
#include "core/k8_ids.h"
#include "core/k8_key_block.h"
#include "core/language_tables.h"
#include "core/macro_files.h"
#include "device/device_k8.h"
#include "device/pages/k8_pages.h"
#include "macro/macro_editor.h"
#include "macro/macro_manager.h"
#include "skin/language_notice.h"
#include "skin/skin.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/assignment_page.h"
#include "tests/support/menu_picker.h"
#include "tests/support/wait_for.h"
#include "tests/support/when.h"

namespace mainwindow {
namespace {

using testsupport::AssignmentPage;
using testsupport::Pick;
using testsupport::Record;
using testsupport::When;

// The selector's item sits in a submenu the menu keeps hidden: it is picked as the menu
// would pick it.
void PickHidden(int button, const char* item) {
    QAction* a = testmenu::FindItem(GetButtonConfigMenu(), QLatin1String(item));
    ASSERT_NE(a, nullptr);
    // The item's tag selects the catalogue entry, and the assignment is made without a popup. If
    // the choice opens the setup window, that runs inside this call, so its When must be queued
    // before.
    EditButtonAssignment(a, button, &core::ActionEntry(MenuItemTag(a)));
}

// A key as the platform delivers it, with its time stamp.
void Key(QWidget* window, uint32_t evdev, bool release, ulong time) {
    // The key is told by its native scan code alone, which on X11 is the evdev code plus 8: left
    // Ctrl, 29, arrives as 37. Key and modifiers are left unknown.
    QKeyEvent e(release ? QEvent::KeyRelease : QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                evdev + 8, 0, 0);
    // Recorded delays are differences between these stamps, so the tests decide them exactly,
    // whatever time the run takes.
    e.setTimestamp(time);
    // Sent to the native window, where the platform delivers keys, and not to the widget. The
    // window must already be shown, or it has no handle.
    QApplication::sendEvent(window->windowHandle(), &e);
}

// The events array has a fixed size; only its first eventCount words belong to the macro.
std::vector<uint16_t> Words(const core::ButtonAssignment& a) {
    return std::vector<uint16_t>(a.events.begin(), a.events.begin() + a.eventCount);
}

// A file that cannot be opened gives an empty vector, not an error, so callers see it as a wrong
// size or a failed decode.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Starts the window on the assignment page, from which the tests open the setup window. That
// window runs inside Pick or PickHidden, so a test first queues its steps with When, lets them
// copy what they see into locals, and checks those after the pick has returned. The steps must end
// by clicking Ok or Cancel, or the pick does not return.
class MacroManager : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = &rig_.Start();
        ASSERT_NE(GetDevice(0), nullptr);
        form_->ShowPage(kK8PageAssignment);
        EXPECT_TRUE(rig_.Settle());
    }
    // The condition the steps wait for. It asks for the macro page as well as a running window,
    // because Macro() dereferences that page.
    bool Open() { return rig_.Setup().Running() && rig_.Setup().MacroPage() != nullptr; }
    TSkin* Page() { return rig_.Setup().Page(); }
    TMacroPage& Macro() { return *rig_.Setup().MacroPage(); }
    void Click(const char* name) { rig_.Click(Page(), QLatin1String(name)); }
    // A new macro of that name with Ctrl down, A, Ctrl up recorded (delays on).
    void RecordCtrlA(const char* name) {
        // The name is typed before New, which takes the new macro's name from this box.
        Macro().TntEditMacroName->setText(QLatin1String(name));
        Click("BUTTON_New");
        Click("BUTTON_Start_Record");
        QWidget* w = &rig_.Setup();
        // Gives seven words: Ctrl down 0x00E0, 100 ms, A down 0x0004, 80 ms, A up 0x4004, 70 ms,
        // Ctrl up 0x40E0. A delay is 0xC000 plus the milliseconds, so 100 is 0xC064. The repeat at
        // 1030 adds no row and does not shorten the first delay, which still counts from 1000.
        Key(w, 29, false, 1000);
        Key(w, 29, false, 1030);  // auto-repeat
        Key(w, 30, false, 1100);
        Key(w, 30, true, 1180);
        Key(w, 29, true, 1250);
        // The button is a toggle: this second click ends the recording.
        Click("BUTTON_Start_Record");
    }
    // Runs an entry of the event list's menu without opening it. The entry acts on the list's
    // current row, so callers set that row first.
    void Trigger(const char* item) {
        QAction* a = testmenu::FindItem(Macro().TntPopupMenuMacroEdit, QLatin1String(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
    WindowRig rig_;
    TForm1* form_ = nullptr;
};

TEST_F(MacroManager, RecordedMacroWithAClickAndADelayReachesStoreAndKeyBlock) {
    std::vector<uint16_t> shown;
    bool recordingShown = false;
    When([&] { return Open(); },
         [&] {
             Macro().TntEditMacroName->setText(QStringLiteral("Strafe"));
             Click("BUTTON_New");
             Click("BUTTON_Start_Record");
             recordingShown =
                 Macro().Recording() && IsChecked(Page(), QStringLiteral("BUTTON_Start_Record"));
             QWidget* w = &rig_.Setup();
             Key(w, 29, false, 1000);
             Key(w, 29, false, 1030);
             Key(w, 30, false, 1100);
             Key(w, 30, true, 1180);
             Key(w, 29, true, 1250);
             Click("BUTTON_Start_Record");
             // A left click after the last row, then a 100 ms delay after it.
             QListWidget* list = Macro().TntListBoxMacroData;
             // Row 6, the Ctrl up, is current, and the new delay goes in after it.
             list->setCurrentRow(list->count() - 1, QItemSelectionModel::ClearAndSelect);
             Trigger("InsertDelay1");
             Macro().TntEditDelayTime->setText(QStringLiteral("100"));
             // setText does not emit this signal, so it is emitted by hand to make the editor take
             // the value: 100 ms, again 0xC064.
             Macro().TntEditDelayTime->editingFinished();
             // With the delay there are eight rows, so count - 2 is row 6, still the Ctrl up. The
             // click's two words, 0x2001 and 0x6001, go in before it, which puts them between
             // 0xC046 and 0x40E0 in the expected list.
             list->setCurrentRow(list->count() - 2, QItemSelectionModel::ClearAndSelect);
             Trigger("LeftClick");
             // Read before Ok, while the page still exists.
             for (const core::EventRow& row : Macro().Events().Rows())
                 shown.push_back(row.word);
             Click("Ok");
         });
    Pick(3, "MacroManagement");
    EXPECT_TRUE(recordingShown);
    const std::vector<uint16_t> expected{0x00E0, 0xC064, 0x0004, 0xC050, 0x4004,
                                         0xC046, 0x2001, 0x6001, 0x40E0, 0xC064};
    EXPECT_EQ(shown, expected);
    const core::MacroRecord& r = Record(3);
    EXPECT_EQ(r.Name(), u"Strafe");
    EXPECT_EQ(r.assignment.Type(), 8);
    EXPECT_EQ(Words(r.assignment), expected);

    // The store file holds the macro.
    const auto bytes = FileBytes(rig_.ConfigDir() / "macro.kiv");
    // Ok alone writes the store file; the mouse is not written until Apply below.
    const auto image = core::MacroStoreImage::Decode(bytes);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->count, 1);
    EXPECT_EQ(image->slots[0].Name(), u"Strafe");
    EXPECT_EQ(Words(image->slots[0].assignment), expected);

    rig_.Click(form_->MainSkin, QStringLiteral("Apply"));
    EXPECT_TRUE(rig_.Settle());
    const auto memory = rig_.Memory();
    // Key blocks lie one after another from the start of the key area, so button 3's is three
    // block sizes in. The assignment is decoded from the start of that block.
    const std::size_t at = core::K8KeyAreaAddress + 3 * core::KeyBlock::kSize;
    const auto stored =
        core::ButtonAssignment::Decode(std::span<const uint8_t, core::ButtonAssignment::kSize>(
            memory.data() + at, core::ButtonAssignment::kSize));
    EXPECT_EQ(stored.Type(), 8);
    EXPECT_EQ(Words(stored), expected);
}

// Mouse button names in the event list are fixed words, the same in every language, as
// the modifier words are; the insert menu's entries are translated.
TEST_F(MacroManager, MouseRowsNameTheButtonInTheSameWordsInEveryLanguage) {
    CurrentLanguage().SetOffered(core::kLanguageGerman, true);
    CurrentLanguage().Choose(-1, core::kLanguageGerman);
    AnnounceLanguageChange(form_);
    QStringList rows;
    When([&] { return Open(); },
         [&] {
             Macro().TntEditMacroName->setText(QStringLiteral("Maus"));
             Click("BUTTON_New");
             // A click inserts two rows, down and up, and ForwardDown one, which makes the three
             // rows expected below.
             Trigger("LeftClick");
             Trigger("ForwardDown");
             QListWidget* list = Macro().TntListBoxMacroData;
             for (int i = 0; i < list->count(); ++i)
                 rows << list->item(i)->text();
             Click("Cancel");
         });
    Pick(3, "MacroManagement");
    // Shows that the test can tell the difference: were the list translated, its rows would say
    // Links and the search for Left would fail.
    EXPECT_EQ(QString::fromStdU16String(core::LanguageRow(core::kLanguageGerman, 148)),
              QStringLiteral("Links"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Forward"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].contains(QStringLiteral("Left"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].contains(QStringLiteral("Left")))
        << "each insert goes before the current row";
    // The language outlives the rig, so English is chosen again for the tests that follow.
    CurrentLanguage().Choose(-1, core::kLanguageEnglish);
    AnnounceLanguageChange(form_);
}

TEST_F(MacroManager, RowCommandsAndCancelStoreNothing) {
    // A copy, not a reference, so that the comparison at the end is with the state before the
    // dialog.
    const core::MacroRecord before = Record(2);
    std::vector<uint16_t> afterMove, afterDelete;
    bool upAtFirst = true;
    bool escapedHidden = false;
    When([&] { return Open(); },
         [&] {
             RecordCtrlA("Walk");
             QListWidget* list = Macro().TntListBoxMacroData;
             list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
             // The first row has nothing above it, so the Up button must be disabled.
             upAtFirst = IsControlEnabled(Page(), QStringLiteral("Macro_Item_Up"));
             // Row 0 trades places with row 1: 0x00E0, 0xC064 becomes 0xC064, 0x00E0, and the
             // other five words stay.
             Click("Macro_Item_Down");
             for (const core::EventRow& row : Macro().Events().Rows())
                 afterMove.push_back(row.word);
             // Escape in the delay editor keeps the delay as it was.
             list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
             Trigger("EditDelay");
             // Row 0 is now the 100 ms delay. Had Escape accepted the 999, the word would read
             // 0xC3E7 in afterDelete, which still expects 0xC064.
             Macro().TntEditDelayTime->setText(QStringLiteral("999"));
             QTest::keyClick(Macro().TntEditDelayTime, Qt::Key_Escape);
             escapedHidden = !Macro().TntEditDelayTime->isVisible();
             // The last row is the Ctrl up, so the delete leaves six words and the macro ends in a
             // delay.
             list->setCurrentRow(list->count() - 1, QItemSelectionModel::ClearAndSelect);
             Click("Macro_Item_Delete");
             for (const core::EventRow& row : Macro().Events().Rows())
                 afterDelete.push_back(row.word);
             Click("Cancel");
         });
    Pick(2, "MacroManagement");
    EXPECT_FALSE(upAtFirst);
    EXPECT_TRUE(escapedHidden);
    EXPECT_EQ(afterMove,
              (std::vector<uint16_t>{0xC064, 0x00E0, 0x0004, 0xC050, 0x4004, 0xC046, 0x40E0}));
    EXPECT_EQ(afterDelete, (std::vector<uint16_t>{0xC064, 0x00E0, 0x0004, 0xC050, 0x4004, 0xC046}));
    EXPECT_EQ(Record(2), before);
    // No store file passes, and so does one that holds no macros. The file is decoded only if it
    // exists.
    EXPECT_FALSE(std::filesystem::exists(rig_.ConfigDir() / "macro.kiv") &&
                 core::MacroStoreImage::Decode(FileBytes(rig_.ConfigDir() / "macro.kiv"))->count >
                     0)
        << "Cancel saves no macro";
}

TEST_F(MacroManager, InsertRunRecordsAtTheRowCancelRestoresAndADelayIsInserted) {
    auto words = [&] {
        std::vector<uint16_t> out;
        for (const core::EventRow& row : Macro().Events().Rows())
            out.push_back(row.word);
        return out;
    };
    bool opened = false;
    std::vector<uint16_t> recorded, cancelled, delayed;
    When([&] { return Open(); },
         [&] {
             RecordCtrlA("Walk");
             QListWidget* list = Macro().TntListBoxMacroData;
             list->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);  // A down
             Click("Macro_Item_Insert");  // "Start Record after" is the first insert mode
             opened = Macro().InsertOpen();
             // The insert dialog is a skin page of its own, so its controls are clicked through
             // the rig with that page; the fixture's Click would look on the setup page.
             TSkin* insert = Macro().InsertPage();
             rig_.Click(insert, QStringLiteral("BUTTON_Start_Record"));
             // B goes in after row 2 as 0x0005, 0xC028, 0x4005, the delay being 5040 - 5000 = 40
             // ms. No delay stands before B down, as the first key of a recording has nothing to
             // be measured from.
             Key(&rig_.Setup(), 48, false, 5000);  // B
             Key(&rig_.Setup(), 48, true, 5040);
             rig_.Click(insert, QStringLiteral("BUTTON_Start_Record"));
             recorded = words();
             // Cancel on the insert page takes back what was recorded there, and the setup window
             // stays open with the macro as it was.
             rig_.Click(insert, QStringLiteral("Cancel"));
             cancelled = words();

             list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
             Click("Macro_Item_Insert");
             // The menu holds up the click that opens it, so the choice is queued first.
             testmenu::PickFromNextPopup([](QMenu* menu) { return menu->actions().value(3); });
             rig_.Click(insert, QStringLiteral("Insert Mode Select"));  // "Insert delay after"
             // 250 is 0xFA, giving 0xC0FA right behind row 0. The 100 ms delay that follows stays
             // a row of its own; the two are not added up.
             Macro().CenterEditInsertDelay->setText(QStringLiteral("250"));
             rig_.Click(insert, QStringLiteral("Ok"));
             delayed = words();
             Click("Cancel");
         });
    Pick(2, "MacroManagement");
    EXPECT_TRUE(opened);
    EXPECT_EQ(recorded, (std::vector<uint16_t>{0x00E0, 0xC064, 0x0004, 0x0005, 0xC028, 0x4005,
                                               0xC050, 0x4004, 0xC046, 0x40E0}));
    const std::vector<uint16_t> original{0x00E0, 0xC064, 0x0004, 0xC050, 0x4004, 0xC046, 0x40E0};
    EXPECT_EQ(cancelled, original);
    EXPECT_EQ(delayed, (std::vector<uint16_t>{0x00E0, 0xC0FA, 0xC064, 0x0004, 0xC050, 0x4004,
                                              0xC046, 0x40E0}));
}

TEST_F(MacroManager, NamesAreCutAtFifteenAndATakenNameSelectsItsMacro) {
    QString longName;
    QColor takenColour;
    int selectedAfterEnter = -1;
    std::vector<std::u16string> names;
    When([&] { return Open(); },
         [&] {
             RecordCtrlA("Jump");
             QLineEdit* box = Macro().TntEditMacroName;
             box->clear();
             // Typed key by key as a user would. The name has 18 characters, and the last three
             // are dropped.
             QTest::keyClicks(box, QStringLiteral("AVeryLongMacroName"));
             longName = box->text();
             Click("BUTTON_New");  // a free name: the new macro takes it
             box->clear();
             QTest::keyClicks(box, QStringLiteral("Jump"));
             // A name that another macro holds turns the text magenta while it is being typed.
             takenColour = box->palette().color(QPalette::Text);
             // The long-named macro is selected at this point, so Return could have renamed it.
             // Instead the selection jumps to entry 0, and both names stay as they were.
             QTest::keyClick(box, Qt::Key_Return);
             selectedAfterEnter = Macro().Selected();
             for (int i = 0; i < Macro().TntListBoxMacro->count(); ++i)
                 names.push_back(Macro().TntListBoxMacro->item(i)->text().toStdU16String());
             Click("Cancel");
         });
    Pick(2, "MacroManagement");
    EXPECT_EQ(longName, QStringLiteral("AVeryLongMacroN"));
    EXPECT_EQ(takenColour, QColor(0xFF, 0x00, 0xFF));
    EXPECT_EQ(selectedAfterEnter, 0) << "Jump is selected instead of renaming";
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Jump", u"AVeryLongMacroN"}));
}

// The mouse comes back while the manager is open and brings a macro the store file lacks:
// the file gets it, the open dialog shows it beside its own unsaved macro, and that macro
// and its rows stay as they were.
TEST_F(MacroManager, AMouseThatReconnectsWhileTheManagerIsOpenKeepsTheEditsAndAddsItsMacro) {
    When([&] { return Open(); },
         [&] {
             RecordCtrlA("Jump");
             Click("Ok");
         });
    Pick(3, "MacroManagement");
    rig_.Click(form_->MainSkin, QStringLiteral("Apply"));
    ASSERT_TRUE(rig_.Settle());
    // The seven words now in the mouse, kept to compare with what it brings back.
    const std::vector<uint16_t> ctrlA = Words(Record(3).assignment);
    // The file forgets it; the mouse keeps it.
    std::filesystem::remove(rig_.ConfigDir() / "macro.kiv");

    std::vector<std::u16string> names;
    int menuItems = -1;
    std::u16string selected;
    std::vector<uint16_t> rows;
    When([&] { return Open(); },
         [&] {
             RecordCtrlA("Walk");
             QListWidget* list = Macro().TntListBoxMacroData;
             list->setCurrentRow(list->count() - 1, QItemSelectionModel::ClearAndSelect);
             Click("Macro_Item_Delete");  // an edit of its own, not saved yet
             rig_.Control("fault vanish 0");
             GetDevice(0)->ReadDeviceSettings();  // the next transfer meets no mouse
             rig_.Control("replug");
             // The return value is not needed: if the second macro does not come in time, the
             // comparison of the names fails.
             testsupport::WaitFor([&] { return Macro().TntListBoxMacro->count() == 2; });
             for (int i = 0; i < Macro().TntListBoxMacro->count(); ++i)
                 names.push_back(Macro().TntListBoxMacro->item(i)->text().toStdU16String());
             menuItems = static_cast<int>(rig_.Setup().TntPopupMenu->actions().size());
             // The index is turned into a name, which would still identify the macro if the
             // arrival changed the order.
             if (Macro().Selected() >= 0)
                 selected = names.at(static_cast<std::size_t>(Macro().Selected()));
             for (const core::EventRow& row : Macro().Events().Rows())
                 rows.push_back(row.word);
             Click("Ok");
         });
    Pick(2, "MacroManagement");
    // The macro from the mouse is listed as [00000], not as Jump, the name it was recorded under.
    // It comes after the unsaved Walk and does not take its place.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Walk", u"[00000]"}));
    EXPECT_EQ(menuItems, 2) << "the macro menu was rebuilt";
    EXPECT_EQ(selected, u"Walk");
    // Walk was recorded with the same keys and then lost its last row, so it is the mouse's macro
    // less the final Ctrl up: six words.
    const std::vector<uint16_t> walk(ctrlA.begin(), ctrlA.end() - 1);
    EXPECT_EQ(rows, walk);
    EXPECT_EQ(Record(2).Name(), u"Walk");
    EXPECT_EQ(Words(Record(2).assignment), walk);
    const auto image = core::MacroStoreImage::Decode(FileBytes(rig_.ConfigDir() / "macro.kiv"));
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->count, 2);
    EXPECT_EQ(image->slots[0].Name(), u"Walk");
    EXPECT_EQ(image->slots[1].Name(), u"[00000]");
    // The file has all seven words, so the delete made in the dialog touched Walk alone.
    EXPECT_EQ(Words(image->slots[1].assignment), ctrlA);
}

TEST_F(MacroManager, SelectorReturnsAtOnceWithoutMacrosAndSetsTheLoopMode) {
    // No steps are queued, since with no macros to choose from the call has to return without
    // opening the window.
    PickHidden(5, "MacroSelect");
    EXPECT_FALSE(rig_.Setup().isVisible());

    When([&] { return Open(); },
         [&] {
             RecordCtrlA("Jump");
             Click("Ok");
         });
    Pick(4, "MacroManagement");
    ASSERT_EQ(Record(4).Name(), u"Jump");

    When([&] { return Open(); },
         [&] {
             // Queued before the click, as the popup waits for an answer. An empty menu gives no
             // choice, so the name check below would fail.
             testmenu::PickFromNextPopup([](QMenu* menu) {
                 return menu->actions().isEmpty() ? nullptr : menu->actions().front();
             });
             Click("Macro Select");
             Click("Repeat Break");
             Click("Ok");
         });
    PickHidden(5, "MacroSelect");
    const core::MacroRecord& r = Record(5);
    EXPECT_EQ(r.Name(), u"Jump");
    // Repeat Break sets this flag and a repeat count of 0, while the events are the same as those
    // of button 4, where the macro was recorded.
    EXPECT_EQ(r.loopUntilReleased, 1);
    EXPECT_EQ(r.assignment.repeatCount, 0) << "while held";
    EXPECT_EQ(Words(r.assignment), Words(Record(4).assignment));
}

TEST_F(MacroManager, ExportThenImportGivesTheSameBytesAndADamagedFileChangesNothing) {
    const std::filesystem::path exported = rig_.Root() / "jump.macro";
    const std::filesystem::path damaged = rig_.Root() / "damaged.macro";
    std::vector<std::u16string> names;
    int countAfterDamaged = -1;
    When([&] { return Open(); },
         [&] {
             RecordCtrlA("Jump");
             // Replaces the file dialog with a function that returns a fixed path, so none opens.
             // It is set again before each import to point at the next file.
             Macro().SetFileChooser(
                 [&](bool, const QString&) { return QString::fromStdString(exported.string()); });
             Click("BUTTON_ExportMacro");
             auto bytes = FileBytes(exported);
             ASSERT_EQ(bytes.size(), core::kMacroFileSize);
             bytes[100] ^= 0x01;  // checksum no longer matches
             std::ofstream(damaged, std::ios::binary)
                 .write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
             // With one macro only its own name is tried: a second one makes room for Jump#1.
             RecordCtrlA("Run");
             Macro().SetFileChooser(
                 [&](bool, const QString&) { return QString::fromStdString(damaged.string()); });
             Click("BUTTON_ImportMacro");
             // Still Jump and Run: the damaged file was refused as a whole and left no entry.
             countAfterDamaged = Macro().TntListBoxMacro->count();
             Macro().SetFileChooser(
                 [&](bool, const QString&) { return QString::fromStdString(exported.string()); });
             // Jump is taken in the list, so the imported copy gets the name Jump#1.
             Click("BUTTON_ImportMacro");
             for (int i = 0; i < Macro().TntListBoxMacro->count(); ++i)
                 names.push_back(Macro().TntListBoxMacro->item(i)->text().toStdU16String());
             Click("Ok");
         });
    Pick(1, "MacroManagement");
    EXPECT_EQ(countAfterDamaged, 2);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Jump", u"Run", u"Jump#1"}));
    const auto image = core::MacroStoreImage::Decode(FileBytes(rig_.ConfigDir() / "macro.kiv"));
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->count, 3);
    // The imported macro is the exported one under its new name.
    core::MacroRecord imported = image->slots[2];
    EXPECT_EQ(imported.assignment, image->slots[0].assignment);
    const auto file = core::DecodeMacroFile(FileBytes(exported));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(imported.assignment.Encode(), file->assignment.Encode());
    // Exported again under the name it had, it gives the same bytes.
    imported.CopyHeaderFrom(*file);
    const auto again = core::EncodeMacroFile(imported);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), FileBytes(exported));
}

}  // namespace
}  // namespace mainwindow
