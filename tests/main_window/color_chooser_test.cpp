// The colour chooser on its product skin: read-out, number boxes, user slots and the off
// slot, what the device is asked to preview, and the DPI page's stage colour.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>
#include <sstream>

#include "components/CenterEdit.h"
#include "core/color_choice.h"
#include "device/device_base.h"
#include "device/device_k8.h"
#include "device/k8_page_table.h"
#include "dialogs/color_page.h"
#include "dialogs/setting_dialog.h"
#include "host/host_services.h"
#include "platform/ui/event_pump.h"
#include "platform/widgets/color_field.h"
#include "platform/widgets/hue_bar.h"
#include "skin/skin.h"
#include "tests/device/test_device.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/skin_click.h"

namespace mainwindow {
namespace {

// Drives the modal colour chooser from inside its own event loop and checks what the device was
// asked to preview, what the caller's choice holds afterwards and what the user colour file
// contains. Run queues a callback, opens the chooser and returns once the callback has clicked Ok,
// Cancel or Exit. The fake device records each previewed choice, so the tests compare counts and
// the latest entry. Colours are 0x00BBGGRR numbers, while the read-out shows RRGGBB. The last test
// opens the chooser from the running main window and looks at the mouse's memory.
class PreviewDevice : public TTestDevice {
public:
    // Stores the value, not the pointer, so an entry keeps the colour of its own moment after
    // later edits.
    void PreviewColor(core::ColorChoice* choice) override { previews.push_back(*choice); }
    std::vector<core::ColorChoice> previews;
};

using testsupport::ClickControl;

// Binary mode keeps the line ends as written, which the exact comparison of the user file relies
// on. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ColorChooser : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because Qt needs its application object before a widget such as the form is
        // built.
        TestApp();
        SetAppPaths(BuildDataDir(), root_.path().toStdString());
        edit_ = std::make_unique<TFormEdit>();
    }
    std::filesystem::path UserFile() const {
        return std::filesystem::path(root_.path().toStdString()) / "customDefineColor.txt";
    }
    // ExecuteColor blocks until the dialog closes, so the callback is queued first and runs from
    // the event loop inside it. Capturing by reference holds because Run does not return before
    // then. The callback has to end with a click that closes the dialog: Ok gives 1, Cancel and
    // Exit give 2.
    int Run(core::ColorChoice& choice, std::function<void(TFormEdit&)> during) {
        QTimer::singleShot(0, [&] { during(*edit_); });
        return edit_->ExecuteColor(&device_, QStringLiteral("skin_color_choice.ini"), &choice,
                                   UserFile());
    }
    QString Caption(const char* name) {
        return FindControl(edit_->Page(), QLatin1String(name))->Caption;
    }

    // Members are destroyed in reverse order: the form goes first, while the device and the
    // directory it was given still exist, and the process state goes last.
    ScopedProcessState state_;
    QTemporaryDir root_;
    PreviewDevice device_;
    std::unique_ptr<TFormEdit> edit_;
};

TEST_F(ColorChooser, BoxesClampAndEveryChangeIsPreviewedWithTheCallersMode) {
    core::ColorChoice choice;
    // Blue 0x33, green 0x22, red 0x11: the read-out turns this round to 112233, and the red box
    // shows 0x11 as 17.
    choice.color = 0x00332211;
    choice.callerMode = 7;
    const core::ColorChoice original = choice;
    const int result = Run(choice, [&](TFormEdit& e) {
        ColorPage* c = e.Colors();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(Caption("rgb_edit"), QStringLiteral("112233"));
        // With HARROW_RENDER_DIR set the face is saved there for a look.
        if (const char* dir = std::getenv("HARROW_RENDER_DIR"))
            e.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/color_chooser.png"));
        EXPECT_EQ(c->Box(0)->text(), QStringLiteral("17"));
        ASSERT_EQ(device_.previews.size(), 1u) << "the opening preview";
        c->Box(0)->setText(QStringLiteral("256"));
        EXPECT_EQ(c->Box(0)->text(), QStringLiteral("255"));
        EXPECT_EQ(Caption("red_caption"), QStringLiteral("255"));
        // An empty box counts as 0. With red at 255 and blue still 0x33 the read-out is FF0033,
        // which is 0x003300FF in the choice.
        c->Box(1)->setText(QString());
        EXPECT_EQ(c->Box(1)->text(), QStringLiteral("0"));
        EXPECT_EQ(Caption("rgb_edit"), QStringLiteral("FF0033"));
        // The opening preview and one for each of the two edits make three; the lower bound leaves
        // room for more.
        ASSERT_GE(device_.previews.size(), 3u);
        EXPECT_EQ(device_.previews.back().color, 0x003300FFu);
        EXPECT_EQ(device_.previews.back().callerMode, 7);
        ClickControl(e.Page(), QStringLiteral("Cancel"));
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(choice, original);
    EXPECT_EQ(device_.previews.back(), original) << "Cancel previews the unchanged choice";
    EXPECT_FALSE(std::filesystem::exists(UserFile())) << "Cancel writes no user colours";
}

TEST_F(ColorChooser, UserSlotsChooseAndCtrlStoresAndOkWritesTheFile) {
    core::ColorChoice choice;
    choice.color = 0x00123456;
    const int result = Run(choice, [&](TFormEdit& e) {
        ColorPage* c = e.Colors();
        // The key state comes from a replaceable function, so the test sets it without sending key
        // events.
        c->CtrlDown = [] { return true; };
        const std::size_t before = device_.previews.size();
        ClickControl(e.Page(), QStringLiteral("UserDef3"));
        EXPECT_EQ(c->choice.color, 0x00123456u) << "Ctrl keeps the colour";
        EXPECT_EQ(device_.previews.size(), before) << "and previews nothing";
        // Slots count from zero, so UserDef3 is slot 2.
        EXPECT_EQ(c->DownSlot(), 2);
        c->CtrlDown = [] { return false; };
        ClickControl(e.Page(), QStringLiteral("UserDef4"));
        EXPECT_EQ(c->choice.color, 0x0000FF00u);
        EXPECT_EQ(device_.previews.back().color, 0x0000FF00u);
        ClickControl(e.Page(), QStringLiteral("Ok"));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(choice.color, 0x0000FF00u);
    // The digits stand in the order of the choice, blue first, so ColorA=0000FF is red. ColorC is
    // UserDef3 with the colour stored by Ctrl, and ColorD is the green that UserDef4 chose.
    EXPECT_EQ(ReadFile(UserFile()),
              "ColorA=0000FF\nColorB=007FFF\nColorC=123456\nColorD=00FF00\nColorE=FF0000\n"
              "ColorF=FFFF00\nColorG=FF00FF\nColorH=FFFFFF\nColorI=000000\nColorJ=000000\n"
              "ColorK=000000\nColorL=000000\nColorM=000000\nColorN=000000\nColorO=000000\n"
              "ColorP=000000\n");
}

TEST_F(ColorChooser, SwatchesChooseTheirColourOnlyInStandardMode) {
    core::ColorChoice choice;
    choice.color = 0x00010203;
    const int result = Run(choice, [&](TFormEdit& e) {
        ClickControl(e.Page(), QStringLiteral("[1][2]"));
        EXPECT_EQ(e.Colors()->choice.standardIndex, 0) << "swatches are off in custom mode";
        ClickControl(e.Page(), QStringLiteral("standard color"));
        ClickControl(e.Page(), QStringLiteral("[1][2]"));
        ClickControl(e.Page(), QStringLiteral("Ok"));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(choice.customMode, 0);
    // Swatch [1][2] gives index 10, which fits rows of eight counted from zero: 1 * 8 + 2.
    EXPECT_EQ(choice.standardIndex, 10);
    EXPECT_EQ(choice.color, core::kStandardColors[10]) << "the swatch's colour is the choice";
    EXPECT_EQ(choice.color, 0x00FF0000u);
}

TEST_F(ColorChooser, TheOffSlotDisablesTheColourControls) {
    core::ColorChoice choice;
    choice.color = 0x000000FF;
    // With this set, UserDef9 acts as the off slot instead of an ordinary user colour.
    choice.hasOffSlot = 1;
    const int result = Run(choice, [&](TFormEdit& e) {
        ColorPage* c = e.Colors();
        EXPECT_TRUE(c->Field()->isEnabled());
        ClickControl(e.Page(), QStringLiteral("UserDef9"));
        EXPECT_FALSE(c->Field()->isEnabled());
        EXPECT_FALSE(c->Box(0)->isEnabled());
        EXPECT_FALSE(IsControlEnabled(e.Page(), QStringLiteral("red")));
        EXPECT_FALSE(IsControlEnabled(e.Page(), QStringLiteral("AppendToUser")));
        ClickControl(e.Page(), QStringLiteral("Ok"));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(choice.offChosen, 1);
}

// Ctrl stores the colour into a user slot, but the off slot stands for no colour: a
// Ctrl-click there stores nothing and leaves the choice as it was.
TEST_F(ColorChooser, CtrlClickOnTheOffSlotLeavesTheColourAlone) {
    core::ColorChoice choice;
    choice.color = 0x00123456;
    choice.hasOffSlot = 1;
    const core::ColorChoice original = choice;
    const int result = Run(choice, [&](TFormEdit& e) {
        ColorPage* c = e.Colors();
        const std::size_t before = device_.previews.size();
        c->CtrlDown = [] { return true; };
        ClickControl(e.Page(), QStringLiteral("UserDef9"));
        EXPECT_EQ(c->choice, original);
        EXPECT_NE(c->DownSlot(), core::kOffUserSlot);
        EXPECT_EQ(device_.previews.size(), before);
        EXPECT_TRUE(c->Field()->isEnabled()) << "the colour controls stay on";
        c->CtrlDown = [] { return false; };
        ClickControl(e.Page(), QStringLiteral("UserDef3"));  // a plain choice, so Ok saves
        ClickControl(e.Page(), QStringLiteral("Ok"));
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(choice.offChosen, 0);
    const std::string file = ReadFile(UserFile());
    // UserDef9 is the ninth slot, I. Had the Ctrl-click stored the colour, this line would read
    // ColorI=123456.
    EXPECT_NE(file.find("ColorI=000000\n"), std::string::npos) << file;
}

TEST_F(ColorChooser, ADragAcrossTheFieldIsPreviewedOnceAfterItStops) {
    core::ColorChoice choice;
    choice.color = 0x000000FF;
    const int result = Run(choice, [&](TFormEdit& e) {
        ColorPage* c = e.Colors();
        plat::ColorField* field = c->Field();
        // Taken inside the callback, so the opening preview is already counted and only the drag
        // can add to it.
        const std::size_t before = device_.previews.size();
        QTest::mousePress(field, Qt::LeftButton, {}, QPoint(10, 10));
        // Six moves, at x = 12, 20, 28, 36, 44 and 52, each of which could have caused a preview.
        for (int x = 12; x < 60; x += 8)
            QTest::mouseMove(field, QPoint(x, 20));
        QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(60, 20));
        EXPECT_EQ(device_.previews.size(), before) << "no preview per move";
        // Runs the event loop so that the preview timer can fire; the count above has to be read
        // before this wait.
        EXPECT_TRUE(plat::WaitUntil([&] { return device_.previews.size() > before; }, 2000));
        EXPECT_EQ(device_.previews.size(), before + 1);
        EXPECT_FALSE(c->PreviewTimer().isActive());
        // The single preview must carry the colour where the drag ended, not one from the way
        // there.
        EXPECT_EQ(device_.previews.back().color, c->choice.color);
        EXPECT_NE(c->choice.color, 0x000000FFu);
        ClickControl(e.Page(), QStringLiteral("Exit"));
    });
    EXPECT_EQ(result, 2);
}

// The DPI page's stage colour: a user slot and OK store the colour in the stage, Apply
// writes it; Cancel leaves the stage as it was.
TEST(DpiStageColor, OkStoresTheColourForApplyAndCancelLeavesIt) {
    WindowRig rig;
    TForm1& f = rig.Start();
    f.ShowPage(kK8PageDpi);
    TSkin* page = GetDevice(0)->pages[kK8PageDpi];
    const auto before = rig.Memory();
    // Comes to 13: the 1 is stage 2 counted from zero. Bytes 13, 14 and 15 are read below as red,
    // green and blue.
    constexpr std::size_t kStage2Colour = 6 + 5 * 1 + 2;

    // Queued before the click on "DPI2 Color", because that click opens the modal chooser and does
    // not return until it is closed.
    QTimer::singleShot(0, [&] { ClickControl(rig.Edit().Page(), QStringLiteral("Cancel")); });
    rig.Click(page, QStringLiteral("DPI2 Color"));
    rig.Click(f.MainSkin, QStringLiteral("Apply"));
    EXPECT_TRUE(rig.Settle());
    EXPECT_EQ(rig.Memory(), before);

    QTimer::singleShot(0, [&] {
        ClickControl(rig.Edit().Page(), QStringLiteral("UserDef5"));
        ClickControl(rig.Edit().Page(), QStringLiteral("Ok"));
    });
    rig.Click(page, QStringLiteral("DPI2 Color"));
    rig.Click(f.MainSkin, QStringLiteral("Apply"));
    EXPECT_TRUE(rig.Settle());
    const auto after = rig.Memory();
    // UserDef5 is slot E, FF0000 with blue first, so red and green are 0 here and only the third
    // byte is 0xFF.
    EXPECT_EQ(after[kStage2Colour], 0);
    EXPECT_EQ(after[kStage2Colour + 1], 0);
    EXPECT_EQ(after[kStage2Colour + 2], 0xFF) << "blue";
    EXPECT_TRUE(std::filesystem::exists(rig.ConfigDir() / "customDefineColor.txt"));
}

}  // namespace
}  // namespace mainwindow
