// Every caption of the main window, the device pages and every dialog, every effect name
// and every catalogue entry fits its text box in English, German and French. A stock
// desktop may carry nothing but fonts-dejavu-core, where "Arial" stands for DejaVu Sans:
// the test measures with DejaVu Sans whatever else the machine has, and gives the
// program a private font setup holding only the DejaVu core faces.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "app/main_host.h"
#include "app/main_window.h"
#include "controls/button_config_menu.h"
#include "controls/hint_window.h"
#include "controls/host_controls.h"
#include "core/action_catalogue.h"
#include "core/language_tables.h"
#include "core/light_sync_data.h"
#include "device/device_base.h"
#include "device/pages/k8_effect_menu.h"
#include "device/pages/k8_pages.h"
#include "host/host_services.h"
#include "macro/macro_editor.h"
#include "macro/macro_manager.h"
#include "skin/language_notice.h"
#include "skin/skin.h"
#include "skin/skin_caption.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/assignment_page.h"
#include "tests/support/menu_picker.h"
#include "tests/support/skin_click.h"
#include "tests/support/when.h"
#include "update/update_window.h"

namespace mainwindow {
namespace {

namespace fs = std::filesystem;

constexpr int kInset = 4;
// The command buttons keep this much room on each side of their caption.
constexpr int kButtonMargin = 8;
bool IsCommandButton(const QString& name) {
    static const QStringList names = {"RESET DEFAULT",
                                      "Reset",
                                      "Import",
                                      "Export",
                                      "Apply",
                                      "Ok",
                                      "Cancel",
                                      "Close",
                                      "Download",
                                      "Update",
                                      "BUTTON_Start_Record"};
    return names.contains(name);
}
const QString kFace = QStringLiteral("DejaVu Sans");

// The faces fonts-dejavu-core installs.
constexpr const char* kCoreFaces[] = {"DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",
                                      "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                                      "DejaVuSerif.ttf",    "DejaVuSerif-Bold.ttf"};

// Before the application exists: a font setup with only the DejaVu core faces, "Arial"
// and the generic sans face standing for DejaVu Sans. False when the faces are missing.
bool UseOnlyDejaVu() {
    static const bool done = [] {
        fs::path from;
        for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                                "/usr/share/fonts/TTF", "/usr/local/share/fonts/dejavu"}) {
            if (fs::exists(fs::path(dir) / kCoreFaces[0])) {
                from = dir;
                break;
            }
        }
        if (from.empty())
            return false;
        if (QCoreApplication::instance() != nullptr)
            return true;  // measured with DejaVu Sans by name all the same
        static QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        fs::create_directories(root / "fonts");
        for (const char* face : kCoreFaces) {
            std::error_code ec;
            if (fs::exists(from / face))
                fs::create_symlink(from / face, root / "fonts" / face, ec);
        }
        std::ofstream conf(root / "fonts.conf");
        conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
             << "<fontconfig>\n  <dir>" << (root / "fonts").string() << "</dir>\n"
             << "  <cachedir>" << (root / "cache").string() << "</cachedir>\n";
        for (const char* family : {"Arial", "sans-serif", "Helvetica"}) {
            conf << "  <alias binding=\"same\"><family>" << family
                 << "</family><prefer><family>DejaVu Sans</family></prefer></alias>\n";
        }
        conf << "</fontconfig>\n";
        conf.close();
        qputenv("FONTCONFIG_FILE", QByteArray::fromStdString((root / "fonts.conf").string()));
        return true;
    }();
    return done;
}

// One caption that does not fit.
struct Misfit {
    std::string where, control, text, font;
    int needed = 0, room = 0, missing = 0;
    std::string Describe() const {
        return where + " / " + control + " \"" + text + "\": " + std::to_string(missing) +
               " px missing (needs " + std::to_string(needed) + ", has " + std::to_string(room) +
               ", " + font + ")";
    }
};

class Captions {
public:
    explicit Captions(const char* language) : language_(language) {}

    // A text in a control's box with every state's font of the control.
    void Measure(TSkin* page, const std::string& where, const TSkinButton& c, const QString& text) {
        const SkinRect& box = c.TextRect;
        const int margins = IsCommandButton(c.Name) ? 2 * kButtonMargin : 0;
        const int width =
            box.Width() - (c.Alignment != 0 && c.Kind != skSpinBox ? kInset : 0) - margins;
        ++measured_;
        for (const TSkinFont& f : c.Fonts) {
            QFont font = skin_detail::MakeFont(page, f);
            font.setFamilies({kFace});
            const QString face = QFontInfo(font).family();
            if (face != kFace) {
                wrongFace_ = face.toStdString();
                return;
            }
            const QSize size = skin_detail::MeasureText(font, text, width, c.WordWrap, false);
            const bool wide = size.width() > width;
            if (wide || (c.WordWrap && size.height() > box.Height())) {
                // "needs" and "has" count a command button's margins.
                misfits_.push_back(
                    {std::string(language_) + " " + where, c.Name.toStdString(), text.toStdString(),
                     std::to_string(font.pixelSize()) + " px" + (font.bold() ? " bold" : ""),
                     wide ? size.width() + margins : size.height(),
                     wide ? width + margins : box.Height(),
                     wide ? size.width() - width : size.height() - box.Height()});
                return;
            }
        }
    }
    // Every shown caption of a page.
    void Page(TSkin* page, const std::string& where) {
        if (page == nullptr) {
            missingPlaces_.push_back(where);
            return;
        }
        ++pages_;
        for (const auto& c : page->Controls) {
            if (!c->Visible || c->Caption.isEmpty() || c->TextRect.IsEmpty())
                continue;
            Measure(page, where, *c, c->Caption);
        }
    }
    // The texts a control shows in other states.
    void Texts(TSkin* page, const std::string& where, const char* control,
               const std::vector<QString>& texts) {
        TSkinButton* c = page == nullptr ? nullptr : FindControl(page, QLatin1String(control));
        if (c == nullptr) {
            missingPlaces_.push_back(where + " / " + control);
            return;
        }
        for (const QString& t : texts)
            Measure(page, where, *c, t);
    }
    void Rows(TSkin* page, const std::string& where, const char* control,
              std::initializer_list<int> rows) {
        std::vector<QString> texts;
        for (const int r : rows)
            texts.push_back(GetLanguageText(r));
        Texts(page, where, control, texts);
    }

    std::vector<Misfit> misfits_;
    std::vector<std::string> missingPlaces_;
    std::string wrongFace_;
    int measured_ = 0, pages_ = 0;

private:
    const char* language_;
};

// Runs open() (which shows a modal window); once ready() holds, look() and then close()
// run from the window's loop. A window that never becomes ready is closed by a watchdog.
void WhileOpen(const std::function<void()>& open, const std::function<bool()>& ready,
               const std::function<void()>& look, const std::function<void()>& close) {
    bool seen = false;
    testsupport::When(ready, [&] {
        seen = true;
        look();
        close();
    });
    open();
    EXPECT_TRUE(seen);
}

struct Language {
    int index;
    const char* code;
};

void PrintTo(const Language& l, std::ostream* out) {
    *out << l.code;
}

class CaptionFit : public ::testing::TestWithParam<Language> {};

TEST_P(CaptionFit, EveryCaptionOfEveryPageAndDialogFits) {
    ASSERT_TRUE(UseOnlyDejaVu()) << "the DejaVu core faces (fonts-dejavu-core) are missing";
    const int language = GetParam().index;
    WindowRig rig;
    TForm1& f = rig.Start();
    // As a session in that language picks it (French is not in the menu; a French
    // session gets it by following the system language).
    CurrentLanguage().SetOffered(language, true);
    CurrentLanguage().Choose(-1, language);
    AnnounceLanguageChange(&f);
    ASSERT_EQ(CurrentLanguage().Current(), language);
    TClassDevice* d = GetDevice(0);
    ASSERT_NE(d, nullptr);
    Captions check(GetParam().code);

    check.Page(f.MainSkin, "main window");
    const char* names[] = {"performance", "dpi", "backlight", "assignment"};
    for (int p = 0; p < 4; ++p) {
        f.ShowPage(p);
        check.Page(d->pages[p], names[p]);
    }
    std::vector<QString> effects;
    effects.reserve(kK8EffectCount);
    for (int e = 0; e < kK8EffectCount; ++e)
        effects.push_back(K8EffectName(e));
    check.Texts(d->pages[kK8PageBacklight], "backlight effect box", "Backlight Effect", effects);
    // Each catalogue entry as a button shows it right after it is picked.
    std::vector<QString> entries;
    entries.reserve(core::ActionTable().size());
    for (const core::ButtonAssignment& a : core::ActionTable())
        entries.push_back(GetLanguageText(a.actionId));
    TSkin* assignment = d->pages[kK8PageAssignment];
    for (const auto& c : assignment->Controls) {
        if (c->Name.startsWith(QLatin1String("Btn")) && !c->Name.contains(QLatin1Char('-')))
            check.Texts(assignment, "assignment button", c->Name.toLatin1().constData(), entries);
    }

    // The reset confirmation, the message box a user meets first.
    WhileOpen([&] { rig.Click(f.MainSkin, QStringLiteral("RESET DEFAULT")); },
              [] {
                  TFormHint* hint = TFormHint::Instance();
                  return hint->Page() != nullptr && hint->isVisible();
              },
              [&] { check.Page(TFormHint::Instance()->Page(), "reset box"); },
              [] { TFormHint::Instance()->close(); });
    // The other messages of the two message boxes, with the titles they are shown under.
    const struct {
        const char* skin;
        int message, title;
    } messages[] = {{"skin_message.ini", 141, -1},       {"skin_message.ini", 180, -1},
                    {"skin_message.ini", 221, -1},       {"skin_message.ini", 219, -1},
                    {"skin_message_hint.ini", 240, -1},  {"skin_message_hint.ini", 140, -1},
                    {"skin_message_hint.ini", 220, -1},  {"skin_message_hint.ini", 178, 166},
                    {"skin_message_hint.ini", 179, 166}, {"skin_message_hint.ini", 265, 166},
                    {"skin_message_hint.ini", 284, 166}};
    for (const auto& m : messages) {
        const std::string where = std::string(m.skin) + " row " + std::to_string(m.message);
        WhileOpen(
            [&] {
                TFormHint::Instance()->ShowMessageBox(
                    QLatin1String(m.skin), GetLanguageText(m.message),
                    m.title < 0 ? QString() : GetLanguageText(m.title), QString());
            },
            [] { return TFormHint::Instance()->Page() != nullptr; },
            [&] { check.Page(TFormHint::Instance()->Page(), where); },
            [] { TFormHint::Instance()->close(); });
    }
    // The light-sync dialog, which the K8 itself never opens.
    auto record = core::LightSyncData{}.WorkingRecord();
    WhileOpen([&] { rig.Edit().ExecuteLightSync(QStringLiteral("skin_synchronize.ini"), record); },
              [&] { return rig.Edit().Running() && rig.Edit().Page() != nullptr; },
              [&] { check.Page(rig.Edit().Page(), "light sync"); }, [&] { rig.Edit().Finish(2); });
    // The profile manager and the colour chooser.
    WhileOpen([&] { f.ShowProfileManager(0, QRect()); },
              [&] { return rig.Edit().Running() && rig.Edit().Page() != nullptr; },
              [&] { check.Page(rig.Edit().Page(), "profile manager"); },
              [&] { rig.Edit().Finish(2); });
    f.ShowPage(kK8PageDpi);
    WhileOpen([&] { rig.Click(d->pages[kK8PageDpi], QStringLiteral("DPI2 Color")); },
              [&] { return rig.Edit().Running() && rig.Edit().Page() != nullptr; },
              [&] { check.Page(rig.Edit().Page(), "colour chooser"); },
              [&] { rig.Edit().Finish(2); });

    // The dialogs of the assignment menu, opened from button 4's menu and cancelled.
    f.ShowPage(kK8PageAssignment);
    for (const char* item : {"AssignLaunch", "AssignString"}) {
        WhileOpen([&] { testsupport::Pick(3, item); },
                  [&] { return rig.Edit().Running() && rig.Edit().Page() != nullptr; },
                  [&] { check.Page(rig.Edit().Page(), item); }, [&] { rig.Edit().Finish(2); });
    }
    for (const char* item : {"HotKey", "MouseBtnRepeat", "KeyboardRepeat"}) {
        WhileOpen([&] { testsupport::Pick(3, item); },
                  [&] { return rig.Setup().Running() && rig.Setup().Page() != nullptr; },
                  [&] { check.Page(rig.Setup().Page(), item); }, [&] { rig.Setup().Finish(2); });
    }
    WhileOpen(
        [&] { testsupport::Pick(3, "MacroManagement"); },
        [&] { return rig.Setup().Running() && rig.Setup().MacroPage() != nullptr; },
        [&] {
            TMacroPage& m = *rig.Setup().MacroPage();
            TSkin* page = rig.Setup().Page();
            check.Page(page, "macro manager");
            check.Rows(page, "macro manager", "Caption Insert Option", {183, 184});
            check.Page(m.InsertPage(), "macro insert page");
            check.Rows(m.InsertPage(), "macro insert page", "BUTTON_Start_Record", {194, 195});
            check.Rows(m.InsertPage(), "macro insert page", "Insert Mode Select",
                       {142, 143, 196, 197});
            check.Page(m.InsertDelayPage(), "macro insert-delay page");
        },
        [&] { rig.Setup().Finish(2); });
    // The macro selector opens only when a macro exists: one is made first.
    WhileOpen([&] { testsupport::Pick(3, "MacroManagement"); },
              [&] { return rig.Setup().Running() && rig.Setup().MacroPage() != nullptr; },
              [&] {
                  TMacroPage& m = *rig.Setup().MacroPage();
                  m.TntEditMacroName->setText(QStringLiteral("Jump"));
                  rig.Click(rig.Setup().Page(), QStringLiteral("BUTTON_New"));
                  QAction* click =
                      testmenu::FindItem(m.TntPopupMenuMacroEdit, QStringLiteral("LeftClick"));
                  ASSERT_NE(click, nullptr);
                  click->trigger();
              },
              [&] { rig.Click(rig.Setup().Page(), QStringLiteral("Ok")); });
    WhileOpen(
        [&] {
            QAction* a = testmenu::FindItem(GetButtonConfigMenu(), QStringLiteral("MacroSelect"));
            ASSERT_NE(a, nullptr);
            EditButtonAssignment(a, 3, &core::ActionEntry(MenuItemTag(a)));
        },
        [&] { return rig.Setup().Running() && rig.Setup().Page() != nullptr; },
        [&] { check.Page(rig.Setup().Page(), "macro selector"); }, [&] { rig.Setup().Finish(2); });

    // The update window: its device list, its progress page and every status line.
    TFormUpdate update;
    WhileOpen([&] { update.OpenUpdateWindow(false, false); },
              [&] { return update.isVisible() && update.ProgressPage != nullptr; },
              [&] {
                  check.Page(update.ListPage, "update list");
                  check.Page(update.ProgressPage, "update progress");
                  check.Rows(update.ProgressPage, "update progress", "Caption State",
                             {222, 223, 224, 225, 226, 227, 228, 229, 230});
                  check.Rows(update.ProgressPage, "update progress", "Caption Title", {209, 210});
              },
              [&] { testsupport::ClickControl(update.ProgressPage, QStringLiteral("Close")); });

    EXPECT_EQ(check.wrongFace_, "") << "captions are not measured with " << kFace.toStdString();
    std::string places;
    for (const auto& p : check.missingPlaces_)
        places += "\n  " + p;
    EXPECT_TRUE(check.missingPlaces_.empty()) << "not found:" << places;
    EXPECT_EQ(check.pages_, 31) << "every window above was looked at";
    std::string all;
    for (const auto& m : check.misfits_)
        all += "\n  " + m.Describe();
    EXPECT_TRUE(check.misfits_.empty())
        << check.misfits_.size() << " of " << check.measured_ << " captions do not fit:" << all;
}

// The three tables in Latin script; the Chinese ones need a CJK face, which a machine
// with only the default fonts does not have at all.
INSTANTIATE_TEST_SUITE_P(LatinLanguages, CaptionFit,
                         ::testing::Values(Language{core::kLanguageEnglish, "EN"},
                                           Language{core::kLanguageGerman, "DE"},
                                           Language{core::kLanguageFrench, "FR"}),
                         [](const auto& p) { return std::string(p.param.code); });

// The version line of the demo mode, with the simulated mouse and with none at all (the
// longest: "(Virtual Device)"), shows whole.
TEST(CaptionFitDemo, TheVersionLineFitsWithAndWithoutAMouse) {
    ASSERT_TRUE(UseOnlyDejaVu());
    for (const bool mouse : {true, false}) {
        WindowRig rig({QStringLiteral("Demo")});
        if (!mouse)
            rig.WithoutMouse();
        TForm1& f = rig.Start();
        TSkinButton* c = FindControl(f.MainSkin, QStringLiteral("SW/FW Version"));
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->Caption.startsWith(QStringLiteral("DEMO-SW: "))) << c->Caption.toStdString();
        if (!mouse) {
            EXPECT_TRUE(c->Caption.endsWith(QStringLiteral("FW: (Virtual Device)")))
                << c->Caption.toStdString();
        }
        Captions check("EN");
        check.Measure(f.MainSkin, "demo main window", *c, c->Caption);
        EXPECT_TRUE(check.misfits_.empty())
            << (mouse ? "with" : "without")
            << " a mouse: " << (check.misfits_.empty() ? "" : check.misfits_[0].Describe());
    }
}

}  // namespace
}  // namespace mainwindow
