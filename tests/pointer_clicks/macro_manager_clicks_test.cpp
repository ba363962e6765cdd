// The macro manager under real clicks: the name box commits on a left click elsewhere and
// drops on a right click or Escape; a double click and Copy start name editing; the delay
// editor commits and drops the same way; the event list's menu offers no mouse events.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <iterator>

#include "controls/button_config_menu.h"
#include "controls/host_controls.h"
#include "core/action_catalogue.h"
#include "core/macro_files.h"
#include "device/device_k8.h"
#include "device/pages/k8_pages.h"
#include "host/host_services.h"
#include "macro/macro_editor.h"
#include "macro/macro_manager.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/pointer_clicks/pointer.h"
#include "tests/support/menu_picker.h"

namespace mainwindow {
namespace {

namespace fs = std::filesystem;

// Ctrl down, a 30 ms delay, Ctrl up.
const std::vector<uint16_t> kCtrlTap{0x00E0, 0xC01E, 0x40E0};

// Puts one macro per name into macro.kiv, in the given order, each with the Ctrl tap as its
// events. Tests call it before Run, so the file is there when the manager opens.
void WriteStore(const fs::path& config, const std::vector<std::u16string>& names) {
    core::MacroStoreImage image;
    for (const std::u16string& name : names) {
        core::MacroRecord r = core::MacroRecord::New();
        r.SetName(name);
        r.assignment.eventCount = static_cast<uint8_t>(kCtrlTap.size());
        std::copy(kCtrlTap.begin(), kCtrlTap.end(), r.assignment.events.begin());
        image.slots[image.count++] = r;
    }
    const auto bytes = image.Encode();
    fs::create_directories(config);
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete on return.
    std::ofstream(config / "macro.kiv", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Reads the names back through the store's own decoder. A file that does not decode gives an empty
// list, which then fails the caller's comparison.
std::vector<std::u16string> StoredNames(const fs::path& config) {
    std::ifstream in(config / "macro.kiv", std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    std::vector<std::u16string> names;
    if (auto image = core::MacroStoreImage::Decode(bytes)) {
        for (int i = 0; i < image->count; ++i)
            names.push_back(image->slots[i].Name());
    }
    return names;
}

// Takes the names as the list widget shows them at this moment; StoredNames tells what reached the
// file.
std::vector<std::u16string> ListNames(TMacroPage& m) {
    std::vector<std::u16string> names;
    names.reserve(static_cast<std::size_t>(m.TntListBoxMacro->count()));
    for (int i = 0; i < m.TntListBoxMacro->count(); ++i)
        names.push_back(m.TntListBoxMacro->item(i)->text().toStdU16String());
    return names;
}

// Gives a reference into the device's own record for the shown profile, so a test can also write
// through it. The button must have a record, as the result is dereferenced unchecked.
core::MacroRecord& Record(int button) {
    auto* k8 = TClassDeviceK8::Instance();
    return *k8->GetButtonRecord(button, k8->shownProfile);
}

// A missing control is reported with EXPECT, since a fatal ASSERT cannot be used in a function
// that returns a value; the steps then go on with a null point.
QPoint ControlPoint(TSkin* page, const char* name) {
    TSkinButton* c = FindControl(page, QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c ? PagePoint(page, c->HitArea) : QPoint();
}

// visualItemRect is relative to the viewport, so the point is mapped from there and not from the
// list, whose frame would shift it. The row must exist.
QPoint RowPoint(QListWidget* list, int row) {
    return list->viewport()->mapToGlobal(list->visualItemRect(list->item(row)).center());
}

// Button 3 is the right button. The call returns when xdotool has ended, which does not mean the
// application has handled the click, so callers wait for its effect.
void RightClickAt(const QPoint& at) {
    MovePointer(at);
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
            {QStringLiteral("click"), QStringLiteral("3")});
    p.waitForFinished(10000);
}

class MacroManagerClicks : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs its steps
    // against a window that never became active.
    void SetUp() override {
        form_ = &rig_.Start();
        ASSERT_TRUE(WaitActive(*form_));
        form_->ShowPage(kK8PageAssignment);
    }
    // Opens the manager for a button and runs steps once it is shown and active; a
    // watchdog cancels it when the steps hang.
    void Run(int button, const std::function<void(TMacroPage&, TSkin*)>& steps) {
        TFormSetup& setup = rig_.Setup();
        bool done = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] { setup.Finish(2); });
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // The timer looks every 20 ms until the manager runs, has its page and is the active
            // window; a click sent earlier could go elsewhere.
            if (done || !setup.Running() || setup.MacroPage() == nullptr || !setup.isActiveWindow())
                return;
            // Set before the steps, because they wait with events running and the next tick would
            // otherwise start them a second time.
            done = true;
            watchdog.start(15000);
            // An ASSERT that fails inside the steps leaves only the lambda. The manager then stays
            // open until the watchdog ends it, and the check after the call fails as well.
            steps(*setup.MacroPage(), setup.Page());
        });
        // Started before the manager is opened, as EditButtonAssignment returns only after it has
        // closed.
        watch.start(20);
        QAction* item =
            testmenu::FindItem(GetButtonConfigMenu(), QStringLiteral("MacroManagement"));
        ASSERT_NE(item, nullptr);
        EditButtonAssignment(item, button, &core::ActionEntry(MenuItemTag(item)));
        watch.stop();
        EXPECT_TRUE(done) << "the manager did not come up";
        // The watchdog is single-shot, so it is inactive here if it fired, and also if the steps
        // were never begun.
        EXPECT_TRUE(watchdog.isActive()) << "the watchdog had to end the manager";
    }
    WindowRig rig_;
    TForm1* form_ = nullptr;
};

// The name is still uncommitted text in the box when Ok is clicked, so that one click has to
// commit it, give the macro to button 2 and save the store.
TEST_F(MacroManagerClicks, ANameTypedAndThenSaveClickedIsKept) {
    Run(2, [&](TMacroPage& m, TSkin* page) {
        ClickAt(ControlPoint(page, "BUTTON_New"));
        ASSERT_TRUE(WaitFor([&] { return m.TntListBoxMacro->count() == 1; }));
        // Keys go straight to the box through QTest, while the mouse clicks come from the X
        // server, as it is the clicks that are tested here.
        QTest::keyClicks(m.TntEditMacroName, QStringLiteral("Walk"));
        ClickAt(ControlPoint(page, "Ok"));
    });
    EXPECT_EQ(Record(2).Name(), u"Walk");
    EXPECT_EQ(StoredNames(rig_.ConfigDir()), (std::vector<std::u16string>{u"Walk"}));
}

// A left click beside the box renames; a right click or Escape drops the text, and a new
// macro that never got a name goes again.
TEST_F(MacroManagerClicks, ALeftClickBesideTheBoxRenamesARightClickOrEscapeDrops) {
    WriteStore(rig_.ConfigDir(), {u"Jump"});
    std::vector<std::u16string> renamed, droppedByRight, droppedByEscape, unnamedGone;
    Run(2, [&](TMacroPage& m, TSkin* page) {
        // A caption serves as the spot outside the name box for both the left and the right
        // clicks.
        const QPoint beside = ControlPoint(page, "Caption Macro Data");
        ClickAt(RowPoint(m.TntListBoxMacro, 0));
        ASSERT_TRUE(WaitFor([&] { return m.Selected() == 0; }));
        m.TntEditMacroName->setFocus();
        m.TntEditMacroName->selectAll();
        QTest::keyClicks(m.TntEditMacroName, QStringLiteral("Hop"));
        ClickAt(beside);
        // The result is not asserted: on a timeout the list is recorded as it is, the steps still
        // reach Cancel, and the comparison after Run reports the difference.
        WaitFor([&] { return m.TntListBoxMacro->item(0)->text() == QStringLiteral("Hop"); });
        renamed = ListNames(m);

        m.TntEditMacroName->setFocus();
        QTest::keyClicks(m.TntEditMacroName, QStringLiteral("Skip"));
        RightClickAt(beside);
        // Hop is the name committed by the left click before, so the box must return to it and not
        // to the Jump the store began with.
        WaitFor([&] { return m.TntEditMacroName->text() == QStringLiteral("Hop"); });
        droppedByRight = ListNames(m);
        EXPECT_EQ(m.TntEditMacroName->text(), QStringLiteral("Hop"));

        m.TntEditMacroName->clear();
        ClickAt(ControlPoint(page, "BUTTON_New"));
        ASSERT_TRUE(WaitFor([&] { return m.TntListBoxMacro->count() == 2; }));
        QTest::keyClicks(m.TntEditMacroName, QStringLiteral("Zed"));
        RightClickAt(beside);
        // The new macro has no committed name, so dropping Zed removes its row and the count falls
        // from 2 back to 1.
        WaitFor([&] { return m.TntListBoxMacro->count() == 1; });
        unnamedGone = ListNames(m);

        m.TntEditMacroName->clear();
        ClickAt(ControlPoint(page, "BUTTON_New"));
        ASSERT_TRUE(WaitFor([&] { return m.TntListBoxMacro->count() == 2; }));
        QTest::keyClicks(m.TntEditMacroName, QStringLiteral("Zed"));
        QTest::keyClick(m.TntEditMacroName, Qt::Key_Escape);
        // QTest delivers the Escape before keyClick returns, so the list is read at once without a
        // wait.
        droppedByEscape = ListNames(m);
        ClickAt(ControlPoint(page, "Cancel"));
    });
    EXPECT_EQ(renamed, (std::vector<std::u16string>{u"Hop"}));
    EXPECT_EQ(droppedByRight, (std::vector<std::u16string>{u"Hop"}));
    EXPECT_EQ(unnamedGone, (std::vector<std::u16string>{u"Hop"}));
    EXPECT_EQ(droppedByEscape, (std::vector<std::u16string>{u"Hop"}));
}

TEST_F(MacroManagerClicks, ADoubleClickOnARowAndCopyStartNameEditing) {
    WriteStore(rig_.ConfigDir(), {u"Jump", u"Run"});
    bool editingAfterDoubleClick = false;
    QString selectedText;
    std::vector<std::u16string> names;
    Run(2, [&](TMacroPage& m, TSkin* page) {
        // The second argument asks for two clicks, which makes this a double click on the row of
        // Run.
        ClickAt(RowPoint(m.TntListBoxMacro, 1), 2, 80);
        WaitFor([&] { return m.TntEditMacroName->hasFocus(); });
        editingAfterDoubleClick = m.Selected() == 1 && m.TntEditMacroName->hasFocus();
        selectedText = m.TntEditMacroName->selectedText();

        ClickAt(ControlPoint(page, "BUTTON_Copy"));
        ASSERT_TRUE(WaitFor([&] { return m.TntListBoxMacro->count() == 3; }));
        ASSERT_TRUE(WaitFor([&] { return m.TntEditMacroName->hasFocus(); }));
        // Typed without selecting the text first: the stored name must be exactly Sprint, so the
        // copy's box may not keep any old text in front of it.
        QTest::keyClicks(m.TntEditMacroName, QStringLiteral("Sprint"));
        ClickAt(ControlPoint(page, "Ok"));
    });
    EXPECT_TRUE(editingAfterDoubleClick);
    EXPECT_EQ(selectedText, QStringLiteral("Run")) << "the name is selected for typing over";
    EXPECT_EQ(StoredNames(rig_.ConfigDir()),
              (std::vector<std::u16string>{u"Jump", u"Run", u"Sprint"}));
    EXPECT_EQ(Record(2).Name(), u"Sprint");
}

// A skin without "Edit_Macro_Name": the name is edited in a box laid over the macro's row.
TEST_F(MacroManagerClicks, WithoutANameBoxOnThePageTheNameIsEditedOverItsRow) {
    // The skins are copied below the rig's root and changed there, so the product's own files stay
    // as they are.
    const fs::path data = rig_.Root() / "data";
    fs::create_directories(data);
    fs::copy(GetDataPath() / "skins", data / "skins", fs::copy_options::recursive);
    {
        const fs::path ini = data / "skins" / "skin_macro_manager.ini";
        std::ifstream in(ini, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::string name = "=Edit_Macro_Name,";
        // Checked first because replace() throws when it is given npos. The equals sign and the
        // comma around the name keep longer names from matching.
        ASSERT_NE(text.find(name), std::string::npos);
        text.replace(text.find(name), name.size(), "=Edit_Macro_Name_None,");
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
    }
    // Kept before the switch, since GetDataPath gives the copied folder afterwards and the old
    // path is needed to switch back.
    const fs::path productData = GetDataPath();
    SetAppPaths(data, GetConfigPath());
    WriteStore(rig_.ConfigDir(), {u"Jump", u"Run"});
    bool hiddenAtFirst = false, overRow = false, hiddenAfterEnter = false;
    QString selectedText;
    std::vector<std::u16string> renamed, afterEscape;
    Run(2, [&](TMacroPage& m, TSkin* page) {
        QLineEdit* box = m.TntEditMacroName;
        QListWidget* list = m.TntListBoxMacro;
        hiddenAtFirst = !box->isVisible();
        ClickAt(RowPoint(list, 1), 2, 80);
        ASSERT_TRUE(WaitFor([&] { return box->isVisible() && box->hasFocus(); }));
        const QRect row(
            list->viewport()->mapToGlobal(list->visualItemRect(list->item(1)).topLeft()),
            list->visualItemRect(list->item(1)).size());
        // Only the centre of the box has to lie in the row, so a box somewhat taller than the row
        // still passes.
        overRow = row.contains(box->mapToGlobal(box->rect().center()));
        selectedText = box->selectedText();
        QTest::keyClicks(box, QStringLiteral("Sprint"));
        if (const char* dir = std::getenv("HARROW_RENDER_DIR"))
            rig_.Setup().grab().save(QString::fromLocal8Bit(dir) +
                                     QStringLiteral("/macro_name_in_place.png"));
        // A left click on the caption is what commits the name and closes the box here.
        ClickAt(ControlPoint(page, "Caption Macro Data"));
        WaitFor([&] { return !box->isVisible(); });
        hiddenAfterEnter = !box->isVisible();
        renamed = ListNames(m);

        ClickAt(ControlPoint(page, "BUTTON_New"));
        ASSERT_TRUE(WaitFor([&] { return list->count() == 3 && box->isVisible(); }));
        QTest::keyClicks(box, QStringLiteral("Zed"));
        QTest::keyClick(box, Qt::Key_Escape);
        afterEscape = ListNames(m);
        EXPECT_FALSE(box->isVisible());
        // Closed with Ok and not Cancel, so the file can show that Sprint was saved and the
        // dropped third macro was not.
        ClickAt(ControlPoint(page, "Ok"));
    });
    // The paths outlast this test, so they are put back before the checks for whatever runs next
    // in the same process.
    SetAppPaths(productData, GetConfigPath());
    EXPECT_TRUE(hiddenAtFirst);
    EXPECT_TRUE(overRow) << "the box stands over the row it names";
    EXPECT_EQ(selectedText, QStringLiteral("Run"));
    EXPECT_TRUE(hiddenAfterEnter);
    EXPECT_EQ(renamed, (std::vector<std::u16string>{u"Jump", u"Sprint"}));
    EXPECT_EQ(afterEscape, (std::vector<std::u16string>{u"Jump", u"Sprint"}));
    EXPECT_EQ(StoredNames(rig_.ConfigDir()), (std::vector<std::u16string>{u"Jump", u"Sprint"}));
}

TEST_F(MacroManagerClicks, TheDelayEditorCommitsOnALeftClickAndDropsOnARightClick) {
    WriteStore(rig_.ConfigDir(), {u"Jump"});
    // No step selects a macro: the button's record gets the stored macro's name beforehand, and
    // the three events are expected in the list as soon as the manager is up.
    Record(2).SetName(u"Jump");
    // With both left at -1 the later check compares -1 with -3, so steps that end early cannot
    // pass it.
    int height = -1;
    int fontHeight = -1;
    std::vector<uint16_t> afterRight, afterLeft;
    bool mouseItemOffered = true;
    bool menuShown = false;
    Run(2, [&](TMacroPage& m, TSkin* page) {
        QListWidget* list = m.TntListBoxMacroData;
        ASSERT_TRUE(WaitFor([&] { return list->count() == 3; }));
        const QPoint beside = ControlPoint(page, "Caption Macro Data");
        // Reads the event words from the editor's rows and not from the list's text, so the checks
        // compare exact values.
        auto words = [&] {
            std::vector<uint16_t> out;
            for (const core::EventRow& row : m.Events().Rows())
                out.push_back(row.word);
            return out;
        };

        // Row 1 is the delay, 0xC01E, between Ctrl down and Ctrl up; a double click opens its
        // editor.
        ClickAt(RowPoint(list, 1), 2, 80);
        ASSERT_TRUE(WaitFor([&] { return m.TntEditDelayTime->isVisible(); }));
        height = m.TntEditDelayTime->height();
        // With HARROW_RENDER_DIR set the window is saved there for a look.
        if (const char* dir = std::getenv("HARROW_RENDER_DIR"))
            rig_.Setup().grab().save(QString::fromLocal8Bit(dir) +
                                     QStringLiteral("/macro_delay_editor.png"));
        fontHeight = list->fontMetrics().height();
        m.TntEditDelayTime->selectAll();
        QTest::keyClicks(m.TntEditDelayTime, QStringLiteral("999"));
        RightClickAt(beside);
        WaitFor([&] { return !m.TntEditDelayTime->isVisible(); });
        afterRight = words();

        ClickAt(RowPoint(list, 1), 2, 80);
        ASSERT_TRUE(WaitFor([&] { return m.TntEditDelayTime->isVisible(); }));
        m.TntEditDelayTime->selectAll();
        // 50 is 0x32, so the committed delay word is 0xC032 where 30 ms was 0xC01E; the two key
        // events around it stay the same.
        QTest::keyClicks(m.TntEditDelayTime, QStringLiteral("50"));
        ClickAt(beside);
        WaitFor([&] { return !m.TntEditDelayTime->isVisible(); });
        afterLeft = words();

        // The row menu: the mouse-event submenu is built but not offered.
        testmenu::PickFromNextPopup([&](QMenu* menu) {
            menuShown = true;
            QAction* mouse = testmenu::FindItem(menu, QStringLiteral("InsertMouseEvent"));
            // A missing item counts as offered, so the test fails too when the submenu was not
            // built at all.
            mouseItemOffered = mouse == nullptr || mouse->isVisible();
            return nullptr;
        });
        // The picker is set up before this click, so it is already waiting when the menu opens.
        RightClickAt(RowPoint(list, 0));
        // An open popup takes the mouse, so Cancel is clicked only after the menu has gone.
        WaitFor([&] { return menuShown && QApplication::activePopupWidget() == nullptr; });
        ClickAt(ControlPoint(page, "Cancel"));
    });
    EXPECT_EQ(height, fontHeight - 2);
    EXPECT_EQ(afterRight, kCtrlTap) << "the right click dropped 999";
    EXPECT_EQ(afterLeft, (std::vector<uint16_t>{0x00E0, 0xC032, 0x40E0}));
    EXPECT_TRUE(menuShown);
    EXPECT_FALSE(mouseItemOffered);
}

}  // namespace
}  // namespace mainwindow
