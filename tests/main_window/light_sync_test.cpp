// The light-sync dialog from the main window's "Light Sync" button, with a mouse model
// that takes part in light sync: what the devices are sent while it is open, what Save
// stores in lightSyncData.bin and sends, and that Cancel stores nothing.
#include <gtest/gtest.h>

#include <QTimer>
#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "device/device_k8.h"
#include "dialogs/setting_dialog.h"
#include "skin/skin.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/menu_picker.h"
#include "tests/support/skin_click.h"

namespace mainwindow {
namespace {

struct SyncCall {
    std::optional<std::vector<uint8_t>> settings;  // none: back to the stored settings
    int mode = 0;
    int arg = 0;
};

// The K8 as a model that synchronises its lighting; mask 2 is the mouse kind.
class SyncingMouse : public TClassDeviceK8 {
public:
    SyncingMouse() { instance = this; }
    ~SyncingMouse() override { instance = nullptr; }
    bool SupportsLightSync() override { return true; }
    void SendLightSyncData(const uint8_t* settings, int mode, uint8_t arg) override {
        SyncCall call{std::nullopt, mode, arg};
        if (settings != nullptr)
            call.settings.emplace(settings, settings + 48);
        calls.push_back(call);
    }
    std::vector<SyncCall> calls;
    static inline SyncingMouse* instance = nullptr;
};

using testsupport::ClickControl;

std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The file as its layout gives it: effect, RGB mode, brightness, speed, the device mask
// and the colour (little-endian words), nine sync colours, then 0x5678 plus the byte sum.
std::vector<uint8_t> ExpectedFile(uint8_t effect, uint32_t mask, uint32_t color) {
    const std::array<uint32_t, 9> sync{0x000000FF, 0x00007FFF, 0x0000FFFF, 0x0000FF00, 0x00FF0000,
                                       0x00FFFF00, 0x00FF00FF, 0x00FFFFFF, 0x00000000};
    std::vector<uint8_t> out{effect, 0, 3, 3};
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    word(mask);
    word(color);
    for (uint32_t c : sync)
        word(c);
    unsigned sum = 0x5678;
    for (uint8_t b : out)
        sum += b;
    out.push_back(static_cast<uint8_t>(sum));
    out.push_back(static_cast<uint8_t>(sum >> 8));
    return out;
}

class LightSync : public ::testing::Test {
protected:
    void SetUp() override {
        rig_.WithDevices({[]() -> TClassDevice* { return new SyncingMouse(); }});
        form_ = &rig_.Start();
        ASSERT_NE(SyncingMouse::instance, nullptr);
        ASSERT_TRUE(IsControlEnabled(form_->MainSkin, QStringLiteral("Light Sync")));
    }
    std::filesystem::path File() const { return rig_.ConfigDir() / "lightSyncData.bin"; }
    SyncingMouse& Mouse() { return *SyncingMouse::instance; }
    // Opens the dialog from the main window and runs during while it is shown.
    void Run(const std::function<void(TFormEdit&)>& during) {
        QTimer::singleShot(0, [&, during] { during(rig_.Edit()); });
        rig_.Click(form_->MainSkin, QStringLiteral("Light Sync"));
    }
    static void PickEffect(TFormEdit& e, int effect) {
        testmenu::PickFromNextPopup([effect](QMenu* m) { return m->actions().value(effect); });
        ClickControl(e.Page(), QStringLiteral("Light Effect Select"));
    }

    WindowRig rig_;
    TForm1* form_ = nullptr;
};

TEST_F(LightSync, SaveStoresTheFileAndSendsItAndChangesAreSentAtOnce) {
    ASSERT_EQ(ReadBytes(File()), ExpectedFile(1, 0, 0x00FF0000)) << "the defaults at start";
    Run([&](TFormEdit& e) {
        TSkin* page = e.Page();
        ASSERT_NE(page, nullptr);
        if (const char* dir = std::getenv("HARROW_RENDER_DIR"))
            e.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/light_sync.png"));
        EXPECT_TRUE(IsControlEnabled(page, QStringLiteral("Device Icon Mouse")));
        EXPECT_FALSE(IsControlEnabled(page, QStringLiteral("Device Icon Keyboard")))
            << "no keyboard is present";

        // Not taking part yet: the mouse is told to leave sync.
        Mouse().calls.clear();
        ClickControl(page, QStringLiteral("UserDef4"));
        ASSERT_FALSE(Mouse().calls.empty());
        EXPECT_FALSE(Mouse().calls.back().settings.has_value());

        ClickControl(page, QStringLiteral("Device Icon Mouse"));
        ASSERT_FALSE(Mouse().calls.empty());
        ASSERT_TRUE(Mouse().calls.back().settings.has_value());
        EXPECT_EQ(Mouse().calls.back().mode, 0);
        EXPECT_EQ(Mouse().calls.back().arg, 1);
        const auto shown = *Mouse().calls.back().settings;
        EXPECT_EQ(shown[4], 2) << "the mouse bit";
        EXPECT_EQ(shown[9], 0xFF) << "green from the fourth slot";

        const std::size_t before = Mouse().calls.size();
        PickEffect(e, 3);
        ASSERT_GT(Mouse().calls.size(), before);
        EXPECT_EQ((*Mouse().calls.back().settings)[0], 3);
        ClickControl(page, QStringLiteral("Ok"));
    });
    ASSERT_TRUE(rig_.Settle());
    const auto expected = ExpectedFile(3, 2, 0x0000FF00);
    EXPECT_EQ(ReadBytes(File()), expected);
    ASSERT_FALSE(Mouse().calls.empty());
    const SyncCall& last = Mouse().calls.back();
    ASSERT_TRUE(last.settings.has_value());
    EXPECT_EQ(*last.settings, std::vector<uint8_t>(expected.begin(), expected.begin() + 48));
    EXPECT_EQ(last.mode, 1);
    EXPECT_EQ(last.arg, 0);
}

TEST_F(LightSync, CancelStoresNothingAndTellsTheDevicesToGoBack) {
    const auto stored = ReadBytes(File());
    Run([&](TFormEdit& e) {
        ClickControl(e.Page(), QStringLiteral("Device Icon Mouse"));
        PickEffect(e, 0);
        ASSERT_TRUE(Mouse().calls.back().settings.has_value());
        EXPECT_EQ((*Mouse().calls.back().settings)[0], 0);
        ClickControl(e.Page(), QStringLiteral("Cancel"));
    });
    ASSERT_TRUE(rig_.Settle());
    EXPECT_EQ(ReadBytes(File()), stored);
    ASSERT_FALSE(Mouse().calls.empty());
    EXPECT_FALSE(Mouse().calls.back().settings.has_value()) << "back to the stored settings";

    // The next opening starts from the stored settings again.
    Run([&](TFormEdit& e) {
        EXPECT_EQ(FindControl(e.Page(), QStringLiteral("Light Effect Select"))->Caption,
                  GetLanguageText(128))
            << "Breathe";
        EXPECT_FALSE(FindControl(e.Page(), QStringLiteral("Device Icon Mouse"))->Checked);
        ClickControl(e.Page(), QStringLiteral("Cancel"));
    });
}

}  // namespace
}  // namespace mainwindow
