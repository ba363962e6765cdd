// Switching the language reaches every open surface through the one notice, a window
// made here (which the program's code does not know) included.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <functional>

#include <QTimer>

#include "app/manual_window.h"
#include "controls/button_config_menu.h"
#include "controls/hint_window.h"
#include "controls/host_controls.h"
#include "controls/modal_runner.h"
#include "core/language_rows.h"
#include "core/language_tables.h"
#include "device/device_base.h"
#include "device/k8_page_table.h"
#include "host/host_services.h"
#include "skin/language_notice.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_surface.h"
#include "tests/main_window/main_window_fixture.h"

namespace mainwindow {
namespace {

// Checks that one language change reaches texts on skin pages, menus and plain widgets alike. The
// first test lists each surface as a function that reads its text now, beside the language row it
// should show, compares them in English, switches to German through the form and compares again. A
// window class defined here takes part to show that a page needs no more than a function that
// writes its texts. The second test makes the switch while a message box is running its own modal
// loop.
QString Caption(TSkin* page, const char* control) {
    const TSkinButton* c = page != nullptr ? FindControl(page, QLatin1String(control)) : nullptr;
    return c != nullptr ? c->Caption : QStringLiteral("(no control)");
}

// A skinned window of its own: its page says how it writes its texts, nothing more.
class LaterWindow : public QWidget {
public:
    // The surface comes first because the page is created on it. The page is given a function that
    // writes its texts, which looks the row up when it runs, so a later run picks up the new
    // language.
    LaterWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        surface_ = new TSkinSurface(this);
        page = CreateSkinPage(BuildDataDir() / "skins", QStringLiteral("skin_message.ini"), this,
                              surface_, nullptr, 0, 0, 0, 0);
        SetPageTexts(page, [](TSkin* p) {
            SetCaption(p, QStringLiteral("Cancel"), GetLanguageText(core::kRowCancel));
        });
    }
    // The destructor's body runs before the QWidget base is torn down, so the page goes while its
    // window still exists.
    ~LaterWindow() override { DestroySkinPage(page); }
    TSkin* page = nullptr;

private:
    TSkinSurface* surface_ = nullptr;
};

TEST(LanguageNotice, SwitchingUpdatesEveryOpenSurface) {
    WindowRig rig;
    TForm1& f = rig.Start();
    ASSERT_EQ(CurrentLanguage().Current(), core::kLanguageEnglish);
    f.ShowManualWindow(BuildDataDir() / "manual" / "index.html");
    auto* manual = f.findChild<TFormManual*>(QStringLiteral("TFormManual"));
    ASSERT_NE(manual, nullptr);
    LaterWindow later;
    ASSERT_NE(later.page, nullptr);
    TClassDevice* d = GetDevice(0);
    ASSERT_NE(d, nullptr);

    // The text is read through a function, since the same table is checked before and after the
    // switch.
    struct Surface {
        const char* name;
        std::function<QString()> shown;
        int row;
    };
    const Surface surfaces[] = {
        {"main window caption", [&] { return Caption(f.MainSkin, "Cancel"); }, core::kRowCancel},
        {"main window tab", [&] { return Caption(f.MainSkin, "Page1"); }, d->GetPageTabRow(0)},
        {"performance page", [&] { return Caption(d->pages[kK8PagePerformance], "Page Caption"); },
         kK8PageTable[kK8PagePerformance].captionRow},
        {"backlight page", [&] { return Caption(d->pages[kK8PageBacklight], "Speed Caption"); },
         114},
        {"assignment page",
         [&] { return Caption(d->pages[kK8PageAssignment], "Device ComboKey Caption"); },
         core::kRowDeviceComboKey},
        {"tray menu", [&] { return f.Config->text(); }, core::kRowConfiguration},
        {"tray menu's autostart item", [&] { return f.StartWithDesktop->text(); },
         core::kRowStartWithDesktop},
        {"button menu",
         [&] { return FindButtonMenuAction(f.TntPopupMenuButtonConfig, "Cut")->text(); }, 37},
        {"help viewer", [&] { return manual->CloseButton()->text(); }, core::kRowClose},
        {"a window made later", [&] { return Caption(later.page, "Cancel"); }, core::kRowCancel},
    };
    // The English pass shows that each reader finds its control and is paired with the right row,
    // before the switch is tested.
    for (const Surface& s : surfaces)
        EXPECT_EQ(s.shown(), GetLanguageText(s.row)) << s.name << " in English";

    f.SelectLanguage(core::kLanguageGerman);
    ASSERT_EQ(CurrentLanguage().Current(), core::kLanguageGerman);
    for (const Surface& s : surfaces) {
        const QString german = GetLanguageText(s.row);
        // A row that read the same in both languages would pass even on a surface that was never
        // updated, so such a row fails here.
        EXPECT_NE(german,
                  QString::fromStdU16String(core::LanguageRow(core::kLanguageEnglish, s.row)))
            << s.name << ": the row reads the same in both languages";
        EXPECT_EQ(s.shown(), german) << s.name;
    }
}

// A box open while the language changes (the notice reaches it like any window): its
// buttons follow, its message stays in the caller's words.
TEST(LanguageNotice, AnOpenMessageBoxFollows) {
    WindowRig rig;
    TForm1& f = rig.Start();
    QString cancel, message;
    // ShowMessageBox does not return while the box is open, so the switch is queued beforehand and
    // runs inside the box's loop. The captions are copied out there, as the checks come after the
    // box has closed.
    QTimer::singleShot(0, [&] {
        f.SelectLanguage(core::kLanguageGerman);
        TSkin* page = TFormHint::Instance()->Page();
        cancel = Caption(page, "Cancel");
        message = Caption(page, "Caption Message");
        // Ends the box's loop; without it ShowMessageBox below would wait for a click that never
        // comes.
        EndEveryModalLoop(nullptr);
    });
    ShowMessageBox(QStringLiteral("skin_message.ini"), QStringLiteral("Keep these words"),
                   QString(), QString());
    EXPECT_EQ(cancel, GetLanguageText(core::kRowCancel));
    EXPECT_NE(cancel, QStringLiteral("CANCEL"));
    EXPECT_EQ(message, QStringLiteral("Keep these words"));
}

}  // namespace
}  // namespace mainwindow
