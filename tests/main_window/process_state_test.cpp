// Two window rigs in a row: what the first leaves behind, as a test that stops half-way
// would (a busy lock, an open dialog and menu, a status page, an updating device, the
// language, the termination flag, a message window, an auxiliary timer whose owner
// outlives the rig),
// does not reach the second.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "app/main_window.h"
#include "controls/hint_window.h"
#include "controls/host_controls.h"
#include "core/language_tables.h"
#include "device/device_k8.h"
#include "host/process_state.h"
#include "platform/ui/event_pump.h"
#include "tests/main_window/main_window_fixture.h"

namespace mainwindow {
namespace {

bool AllZero(const auto& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

TEST(ProcessStateRigs, SecondWindowRigStartsFromNothing) {
    TestApp();
    QWidget keeper;  // outlives the first rig, as a leaked owner would
    QPointer<QTimer> orphanTimer;
    QPointer<TFormHint> firstHint;
    {
        WindowRig rig;
        TForm1& form = rig.Start();
        ASSERT_NE(TClassDeviceK8::Instance(), nullptr);
        ASSERT_FALSE(AllZero(TClassDeviceK8::Instance()->DeviceMirror().settings))
            << "the first rig read no settings";
        SetMainFormEnabled(false);
        ASSERT_FALSE(form.isEnabled());
        SetDialogOpen(true);
        SetSkinEventActive(true);
        SetPopupMenuActive(1);
        SetStatusTarget(form.MainSkin, QStringLiteral("Status"), QStringLiteral("Progress"));
        SetUpdatingDevice(GetCurrentDevice());
        SetFirmwareUpdating(true);
        SetLoaderMode(true);
        CurrentLanguage().Choose(core::kLanguageGerman, core::kLanguageEnglish);
        firstHint = TFormHint::Instance();
        QTimer* timer = nullptr;
        ASSERT_TRUE(CreateTimer(timer, 1000, true, &keeper, {}));
        orphanTimer = timer;
        plat::SetTerminating(true);
    }
    EXPECT_TRUE(orphanTimer.isNull()) << "the auxiliary timer outlived its process state";
    EXPECT_TRUE(firstHint.isNull()) << "the message window outlived its process state";

    WindowRig rig;
    // No part of the first state (fonts, moved codes ...) came over: the only part is the
    // host state the rig made when it registered its log sink.
    EXPECT_EQ(ProcessState::Current().SlotCount(), 1u);
    EXPECT_FALSE(plat::IsTerminating());
    EXPECT_EQ(GetHostWindow(), nullptr);
    EXPECT_EQ(GetHidController(), nullptr);
    EXPECT_EQ(GetDeviceCount(), 0);
    EXPECT_TRUE(IsMainFormEnabled());
    EXPECT_FALSE(IsDialogOpen());
    EXPECT_FALSE(IsSkinEventActive());
    EXPECT_FALSE(IsPopupMenuActive());
    EXPECT_EQ(GetStatusSkin(), nullptr);
    EXPECT_EQ(GetUpdatingDevice(), nullptr);
    EXPECT_FALSE(IsFirmwareUpdating());
    EXPECT_FALSE(IsLoaderMode());
    EXPECT_EQ(CurrentLanguage().Current(), -1);
    EXPECT_EQ(TimerCount(), 0);
    EXPECT_EQ(PopupMenuCount(), 0);
    EXPECT_EQ(NumberEditCount(), 0);
    EXPECT_EQ(ColorPickerCount(), 0);
    EXPECT_EQ(TClassDeviceK8::Instance(), nullptr);

    // The second window's busy lock acts on its first lock again.
    TForm1& form = rig.Start();
    ASSERT_TRUE(form.isEnabled());
    SetMainFormEnabled(false);
    EXPECT_FALSE(form.isEnabled());
    SetMainFormEnabled(true);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_NE(TFormHint::Instance(), nullptr);
}

}  // namespace
}  // namespace mainwindow
