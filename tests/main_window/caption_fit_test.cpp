// Every caption of the main window, the device pages, the reset box and the light-sync
// dialog fits its text box in every language with the font the program picks here. Build machines
// carry only the fonts a fresh Debian desktop has (fonts-dejavu-core), so this is the widest face a
// user meets.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QTimer>

#include "app/main_window.h"
#include "controls/hint_window.h"
#include "core/language_tables.h"
#include "core/light_sync_data.h"
#include "device/device_base.h"
#include "device/pages/k8_pages.h"
#include "host/host_services.h"
#include "skin/language_notice.h"
#include "skin/skin.h"
#include "skin/skin_caption.h"
#include "tests/main_window/main_window_fixture.h"

namespace mainwindow {
namespace {

constexpr int kInset = 4;

// What of the caption does not fit, or "" when it fits in every state's font.
std::string Misfit(TSkin* page, const TSkinButton& c) {
    const SkinRect& box = c.TextRect;
    const int width = box.Width() - (c.Alignment != 0 && c.Kind != skSpinBox ? kInset : 0);
    for (const TSkinFont& f : c.Fonts) {
        const QFont font = skin_detail::MakeFont(page, f);
        const QSize size = skin_detail::MeasureText(font, c.Caption, width, c.WordWrap, false);
        if (size.width() > width || (c.WordWrap && size.height() > box.Height())) {
            return c.Name.toStdString() + " \"" + c.Caption.toStdString() + "\" needs " +
                   std::to_string(size.width()) + "x" + std::to_string(size.height()) + " in " +
                   std::to_string(width) + "x" + std::to_string(box.Height()) + " (" +
                   QFontInfo(font).family().toStdString() + " " + std::to_string(font.pixelSize()) +
                   (font.bold() ? " bold" : "") + ")";
        }
    }
    return {};
}

class CaptionFit : public ::testing::TestWithParam<int> {};

TEST_P(CaptionFit, EveryCaptionOfEveryPageFits) {
    const int language = GetParam();
    WindowRig rig;
    TForm1& f = rig.Start();
    // As a session in that language picks it (French is not in the menu; a French
    // session gets it by following the system language).
    CurrentLanguage().SetOffered(language, true);
    CurrentLanguage().Choose(-1, language);
    AnnounceLanguageChange(&f);
    ASSERT_EQ(CurrentLanguage().Current(), language);
    TClassDevice* d = GetDevice(0);
    std::vector<std::string> misfits;
    auto check = [&](TSkin* page, const char* where) {
        for (const auto& c : page->Controls) {
            if (!c->Visible || c->Caption.isEmpty() || c->TextRect.IsEmpty())
                continue;
            if (const std::string m = Misfit(page, *c); !m.empty())
                misfits.push_back(std::string(where) + ": " + m);
        }
    };
    check(f.MainSkin, "main");
    const char* names[] = {"performance", "dpi", "backlight", "assignment"};
    for (int p = 0; p < 4; ++p) {
        f.ShowPage(p);
        check(d->pages[p], names[p]);
    }
    // The reset confirmation, the message box a user meets first.
    QTimer poll;
    poll.start(20);
    bool boxSeen = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TFormHint* hint = TFormHint::Instance();
        if (boxSeen || hint->Page() == nullptr || !hint->isVisible())
            return;
        boxSeen = true;
        check(hint->Page(), "message");
        hint->close();
    });
    rig.Click(f.MainSkin, QStringLiteral("RESET DEFAULT"));
    EXPECT_TRUE(boxSeen);
    // The light-sync dialog, which the K8 itself never opens.
    bool syncSeen = false;
    QTimer::singleShot(0, [&] {
        TSkin* page = rig.Edit().Page();
        if (page == nullptr)
            return;
        syncSeen = true;
        check(page, "light sync");
        rig.Edit().close();
    });
    auto record = core::LightSyncData{}.WorkingRecord();
    rig.Edit().ExecuteLightSync(QStringLiteral("skin_synchronize.ini"), record);
    EXPECT_TRUE(syncSeen);
    std::string all;
    for (const auto& m : misfits)
        all += "\n  " + m;
    EXPECT_TRUE(misfits.empty()) << misfits.size() << " captions do not fit:" << all;
}

// The three tables in Latin script; the Chinese ones need a CJK face, which a machine
// with only the default fonts does not have at all.
INSTANTIATE_TEST_SUITE_P(LatinLanguages, CaptionFit,
                         ::testing::Values(core::kLanguageEnglish, core::kLanguageFrench,
                                           core::kLanguageGerman));

}  // namespace
}  // namespace mainwindow
namespace mainwindow {
namespace {

// The version line of the demo mode, with the simulated mouse and with none at all (the
// longest: "(Virtual Device)"), shows whole.
TEST(CaptionFitDemo, TheVersionLineFitsWithAndWithoutAMouse) {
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
        EXPECT_EQ(Misfit(f.MainSkin, *c), "") << (mouse ? "with" : "without") << " a mouse";
    }
}

}  // namespace
}  // namespace mainwindow
