// The update window on its skin pages: what is pending, the list's ticks and buttons, the
// local file page, and the firmware update of the current device from "Update Button".
#include "update/update_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimer>
#include <functional>
#include <vector>

#include "controls/hint_window.h"
#include "core/language_tables.h"
#include "host/host_services.h"
#include "platform/system/atomic_file.h"
#include "platform/ui/event_pump.h"
#include "sim/k8_firmware.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "tests/k8/k8_fixture.h"
#include "tests/support/wait_for.h"
#include "update/update_device_firmware.h"

namespace {

using k8test::Rig;

// Lists devices without owning them. The current device is fixed at index 0, so the device under
// test must be added first.
class Directory final : public DeviceDirectory {
public:
    int Count() const override { return static_cast<int>(devices.size()); }
    TClassDevice* At(int i) const override {
        // An index out of range gives null, including index 0 of an empty list.
        return i >= 0 && i < Count() ? devices[static_cast<std::size_t>(i)] : nullptr;
    }
    int CurrentIndex() const override { return 0; }
    std::vector<TClassDevice*> devices;
};

// A data folder with the build's skins and, when asked, a stored firmware image.
using Damage = std::function<void(std::vector<uint8_t>&)>;

// Stands in for the installed data folder. The stored file is named V18 whatever version the image
// is built with, and damage changes the finished bytes just before they are written.
struct DataFolder {
    explicit DataFolder(bool storedImage, uint16_t version = 0x18, const Damage& damage = {}) {
        QFile::link(QStringLiteral(HARROW_BUILD_DATA_DIR "/skins"), dir.filePath("skins"));
        if (storedImage) {
            QDir(dir.path()).mkpath(QStringLiteral("Firmware/K8-CB4L17-004"));
            auto image = sim::MakeK8FirmwareImage(4096, version);
            if (damage)
                damage(image);
            plat::WriteFileAtomic(
                dir.filePath("Firmware/K8-CB4L17-004/CB4L17-004-APP-ENC-V18.bin").toStdString(),
                image);
        }
    }
    QTemporaryDir dir;
};

sim::K8Options Options(uint16_t firmware) {
    sim::K8Options o;
    o.firmwareVersion = firmware;
    return o;
}

// A mouse with the given firmware, a data folder and the update window, joined through the global
// device directory. The form is declared last, so it is destroyed before the rig, the folder and
// the directory it works with.
struct Fixture {
    explicit Fixture(uint16_t mouseFirmware, bool storedImage, const Damage& damage = {})
        : rig(Options(mouseFirmware)), data(storedImage, 0x18, damage) {
        rig.FollowHotplug();
        EXPECT_EQ(rig.Connect(), 1);
        SetAppPaths(data.dir.path().toStdString(), rig.ConfigDir());
        CurrentLanguage().Choose(0, 0);
        directory.devices.push_back(&rig.Device());
        SetDeviceDirectory(&directory);
        // Starts at -1, so a reported count of 0 can be told from a callback that never ran.
        form.OnUpdateCount = [this](int n) { count = n; };
    }
    // The global pointer refers to a member, so it must be cleared before the fixture goes away.
    ~Fixture() { SetDeviceDirectory(nullptr); }
    // Runs `inside` once the window shows, then returns the window's result.
    int Open(bool fromUpdateButton, const std::function<void()>& inside) {
        // OpenUpdateWindow returns only when the window closes, so the steps are queued first and
        // run from its event loop. Something in them, or a timer of the test, must close the
        // window, or the call does not return.
        QTimer::singleShot(0, [&, inside] {
            plat::WaitUntil([&] { return form.isVisible(); }, 3000);
            inside();
        });
        return form.OpenUpdateWindow(false, fromUpdateButton);
    }

    Rig rig;
    DataFolder data;
    Directory directory;
    TFormUpdate form;
    int count = -1;
};

TEST(UpdateWindow, PendingOnlyForAnOlderMouseAndAStoredImage) {
    // The stored image is version 0x18: a mouse at 0x10 is older and has one update pending, one
    // at 0x18 has none, and without an image even the older mouse has none.
    const struct {
        uint16_t mouse;
        bool stored;
        int pending;
    } cases[] = {{0x10, true, 1}, {0x18, true, 0}, {0x10, false, 0}};
    for (const auto& c : cases) {
        Fixture fx(c.mouse, c.stored);
        EXPECT_TRUE(fx.form.RefreshPendingUpdates());
        EXPECT_EQ(fx.count, c.pending) << std::hex << c.mouse << " stored " << c.stored;
        // Each pending device adds a line break followed by its line, so the text is empty when
        // nothing waits.
        EXPECT_EQ(fx.form.GetPendingUpdateText(),
                  c.pending ? QStringLiteral("\n") + DeviceUpdateLine(fx.rig.Device()) : QString());
    }
}

// The stored image passes every check that needs no device before an update is shown as
// waiting; a damaged one is logged and never offered.
TEST(UpdateWindow, ADamagedStoredImageIsNeverPending) {
    // The damage starts from a sound image of 4096 bytes. The added byte makes 4097, the halved
    // file has 2048, and the longest has 65537, one more than 16 pages of 4096 allow.
    const struct {
        const char* what;
        Damage damage;
    } cases[] = {
        {"length field off by one", [](auto& b) { b[28] ^= 1; }},
        {"a byte more than the length field", [](auto& b) { b.push_back(0); }},
        {"cut short", [](auto& b) { b.resize(b.size() / 2); }},
        {"shorter than a header", [](auto& b) { b.resize(20); }},
        {"empty", [](auto& b) { b.clear(); }},
        {"longer than 16 pages", [](auto& b) { b.resize(16 * 4096 + 1); }},
    };
    for (const auto& c : cases) {
        Fixture fx(0x10, true, c.damage);
        // A bad image does not make the refresh itself fail; it only keeps the device out of the
        // count.
        EXPECT_TRUE(fx.form.RefreshPendingUpdates());
        EXPECT_EQ(fx.count, 0) << c.what;
        EXPECT_EQ(fx.rig.Device().updateAvailable, 0) << c.what;
        EXPECT_EQ(fx.form.GetPendingUpdateText(), QString()) << c.what;
    }
}

TEST(UpdateWindow, ListTicksEnableUpdateAndTheRunUpdatesTheMouse) {
    Fixture fx(0x10, true);
    // Eleven devices pending: ten rows.
    std::vector<std::unique_ptr<TClassDeviceK8>> others;
    for (int i = 0; i < 10; ++i) {
        others.push_back(std::make_unique<TClassDeviceK8>(&fx.rig.Pointer()));
        // These devices never connect, so their mark is set by hand. It has to survive the refresh
        // below for the count to reach 11, the ten of them and the mouse.
        others.back()->updateAvailable = 1;
        fx.directory.devices.push_back(others.back().get());
    }
    fx.form.RefreshPendingUpdates();
    EXPECT_EQ(fx.count, 11);
    QString state;
    const int result = fx.Open(false, [&] {
        TSkin* list = fx.form.ListPage;
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(fx.form.LocalMode);
        for (int i = 1; i <= 10; ++i)
            EXPECT_TRUE(FindControl(list, QStringLiteral("DeviceSel%1").arg(i))->Visible) << i;
        EXPECT_EQ(fx.form.RowDevice[9], 10);
        EXPECT_FALSE(IsControlEnabled(list, QStringLiteral("Update")));
        // A tick is the check box's own state, then its click.
        const auto tick = [&](bool on) {
            SetChecked(list, QStringLiteral("DeviceSel1"), on);
            Click(list, QStringLiteral("DeviceSel1"));
        };
        tick(true);
        EXPECT_TRUE(IsControlEnabled(list, QStringLiteral("Update")));
        tick(false);
        EXPECT_FALSE(IsControlEnabled(list, QStringLiteral("Update")));
        tick(true);
        Click(list, QStringLiteral("Update"));  // runs the mouse's update to its end
        // Read while the page is still showing its result, because the Close click below ends the
        // window.
        state = FindControl(fx.form.ProgressPage, QStringLiteral("Caption State"))->Caption;
        EXPECT_TRUE(IsControlEnabled(fx.form.ProgressPage, QStringLiteral("Close")));
        Click(fx.form.ProgressPage, QStringLiteral("Close"));
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(state, QStringLiteral("Firmware update is successful."));
    EXPECT_FALSE(IsDialogOpen());
    // The mouse restarts; at its return (the main window's hot-plug handling refreshes
    // the list) its mark is gone and the other ten keep theirs.
    EXPECT_TRUE(testsupport::WaitFor([&] { return fx.rig.Device().firmwareVersion == 0x18; }));
    fx.form.RefreshPendingUpdates();
    EXPECT_EQ(fx.count, 10);
}

TEST(UpdateWindow, NothingPendingShowsTheLocalFilePage) {
    Fixture fx(0x18, false);
    fx.form.RefreshPendingUpdates();
    int chooserCalls = 0;
    // Returns an empty path, as a cancelled file dialog would, and counts how often it was asked.
    SetFirmwareFileChooser([&](const QString&) {
        ++chooserCalls;
        return QString();
    });
    fx.Open(false, [&] {
        TSkin* page = fx.form.ProgressPage;
        ASSERT_TRUE(fx.form.LocalMode);
        EXPECT_TRUE(fx.form.ProgressShowing);
        // Controls are looked up by name, so each string must match the page's spelling letter for
        // letter.
        for (const char* name : {"Borwse", "Close", "Exit"})
            EXPECT_TRUE(IsControlEnabled(page, QLatin1String(name))) << name;
        Click(page, QStringLiteral("Borwse"));
        EXPECT_EQ(chooserCalls, 1);
        // Cancelling the choice must leave the page usable for another try.
        EXPECT_TRUE(IsControlEnabled(page, QStringLiteral("Borwse")));
        Click(page, QStringLiteral("Exit"));
    });
}

TEST(UpdateWindow, UpdateButtonAsksAndDecliningClosesTheWindow) {
    Fixture fx(0x10, true);
    fx.form.RefreshPendingUpdates();
    QString question;
    bool buttonsOff = false;
    // The question comes from the window's timer 100 ms after it shows.
    QTimer answer;
    // The question blocks the window's own flow, so this timer, running in the same event loop,
    // has to answer it. Until the box is visible with a page, a tick does nothing.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        TFormHint* hint = TFormHint::Instance();
        if (!hint->isVisible() || hint->Page() == nullptr)
            return;
        question = FindControl(hint->Page(), QStringLiteral("Caption Message"))->Caption;
        // While the question is up, the window cannot be closed under it.
        TSkin* page = fx.form.ProgressPage;
        // Recorded now and checked after the window has closed. As the flag starts false, the test
        // also fails if the question never appears.
        buttonsOff = !IsControlEnabled(page, QStringLiteral("Close")) &&
                     !IsControlEnabled(page, QStringLiteral("Exit")) &&
                     !IsControlEnabled(page, QStringLiteral("Borwse"));
        Click(hint->Page(), QStringLiteral("Cancel"));
    });
    answer.start(5);
    // No steps are given: the Cancel click above is what closes the window and lets this call
    // return.
    const int result = fx.Open(true, [] {});
    EXPECT_TRUE(buttonsOff);
    EXPECT_TRUE(question.startsWith(QStringLiteral("Are you sure to update the firmware?")));
    // The result is 2 here as well as after a finished update, so the mouse's unchanged version is
    // what shows that nothing was written.
    EXPECT_EQ(result, 2);
    EXPECT_FALSE(fx.form.isVisible());
    EXPECT_EQ(fx.rig.Device().firmwareVersion, 0x10);
}

}  // namespace
