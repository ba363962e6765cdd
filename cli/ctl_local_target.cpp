/*
 * Carries out the commands in this process, with its own HID controller and device objects.
 * OpenMouseHere builds a LocalTarget and runs Open, which takes the single-instance role, starts
 * the bus, creates the devices and waits until the mouse is connected and its settings are read.
 * Only then may the commands run, since they use `k8_` unchecked. Setting commands edit the shown
 * profile and go through Change, which either saves the profile file or writes to the mouse;
 * Written turns the result of a write into an exit code. The destructor undoes Open in reverse.
 */
#include "cli/ctl_local_target.h"

#include <QFileInfo>
#include <QTimer>
#include <vector>

#include "core/k8_profile.h"
#include "core/macro_store.h"
#include "device/device_k8.h"
#include "device/device_registry.h"
#include "device/firmware_run.h"
#include "device/k8_named_settings.h"
#include "host/host_services.h"
#include "host/instance_messages.h"
#include "platform/hid/hid_controller.h"
#include "platform/system/file_io_adapter.h"
#include "platform/system/paths.h"
#include "platform/system/single_instance.h"
#include "platform/ui/event_pump.h"
#include "platform/ui/posted_message.h"

namespace {

// How long the mouse may take to appear (a socket's device frames, a slow first read).
constexpr uint32_t kFindMouseMs = 4000;
// The longest pause between two polls; a device change ends it sooner. With 4000 ms in all, a
// mouse that never appears is polled about 16 times.
constexpr uint32_t kRetryMs = 250;

// Busy shares the exit code of a missing device: in both cases the mouse could not be reached,
// while a usage error or a refusal concerns the request itself.
CtlResult FromNamed(const k8names::Result& r) {
    switch (r.outcome) {
        case k8names::Outcome::kOk:
            return {};
        case k8names::Outcome::kUsage:
            return CtlResult::Fail(kExitUsage, r.message);
        case k8names::Outcome::kRefused:
            return CtlResult::Fail(kExitRefused, r.message);
        case k8names::Outcome::kNoDevice:
        case k8names::Outcome::kBusy:
            break;
    }
    return CtlResult::Fail(kExitNoDevice, r.message);
}

// Frames of a window started meanwhile are all refused: it says so and ends.
class RefusingReceiver final : public plat::MessageReceiver {
public:
    RefusingReceiver() : plat::MessageReceiver(nullptr) {}
    bool WndProc(uint32_t, uintptr_t, intptr_t) override { return false; }
};

// Owns all that a command needs and also publishes two of its members, the controller and the
// registry, through global setters. Those pointers are valid only while this object lives.
class LocalTarget final : public CtlTarget {
public:
    // The order matters. Each global pointer is cleared before its object dies, the devices go
    // before the controller they use, and the instance role is given up last, so that another
    // process cannot take the mouse while this one still holds it. After an Open that failed
    // halfway, the members not yet made are null and their reset does nothing.
    ~LocalTarget() override {
        SetDeviceDirectory(nullptr);
        registry_.reset();
        SetHidController(nullptr);
        hid_.reset();
        instance_.Release();
    }

    CtlResult Open(const LocalOptions& options) {
        // The paths are set first because what follows reads or writes files below them.
        const plat::AppPaths paths = plat::ResolvePaths(options.configDir, options.dataDir);
        SetAppPaths(paths.dataDir, paths.configDir);
        // Taken before any bus is opened, so two processes do not drive the same mouse. The second
        // one gets the pid of the first in its message.
        const plat::SingleInstance::Role role = instance_.Acquire();
        if (role == plat::SingleInstance::Role::Second) {
            return CtlResult::Fail(
                kExitNoDevice,
                QStringLiteral("the mouse is in use by harrow800 or harrow800ctl (pid %1), "
                               "and harrow800 cannot be reached on the session bus")
                    .arg(instance_.FirstPid()));
        }
        instance_.SetReceiver(&receiver_, {kMsgClose, kMsgShow});
        instance_.SetRefusal([](uint32_t) { return true; });
        std::error_code ec;
        std::filesystem::create_directories(paths.configDir, ec);

        plat::HidBackendOptions backend;
        // A socket wins over --simulate if both are given; with neither, the backend options keep
        // their defaults. The memory file matters only to the simulator.
        if (options.hidSocket) {
            backend.kind = plat::HidBackendKind::Socket;
            backend.socketPath = *options.hidSocket;
        } else if (options.simulate) {
            backend.kind = plat::HidBackendKind::Simulator;
            backend.simulatorMemory =
                options.simMemory ? *options.simMemory : plat::DefaultSimulatedMemoryFile();
        }
        hid_ = plat::MakeHidController(backend);
        if (!hid_)
            return CtlResult::Fail(kExitNoDevice, QStringLiteral("no HID bus"));
        // Only notes the change. The poll itself runs in the loop below, not from inside the
        // controller's callback.
        hid_->OnDeviceChange = [this] { changed_ = true; };
        hid_->OnDeviceData = [](plat::HidDevice* device, uint8_t reportId, const uint8_t* report,
                                uint16_t size) {
            // Offers the report to one device after another until one accepts it, so a report is
            // handled at most once.
            for (int i = 0; i < GetDeviceCount(); ++i) {
                TClassDevice* d = GetDevice(i);
                if (d != nullptr && d->DeliverInputReport(device, reportId, report, size))
                    break;
            }
        };
        hid_->OnMessage = [](const QString& text) { DebugLog("[ctl] " + text); };
        // Comes before the registry creates its device objects, matching the destructor, which
        // clears it after they are gone.
        SetHidController(hid_.get());

        registry_ = std::make_unique<TDeviceRegistry>();
        if (!registry_->CreateDeviceObjects())
            return CtlResult::Fail(kExitNoDevice, QStringLiteral("no device model"));
        SetDeviceDirectory(registry_.get());
        // Fetched after CreateDeviceObjects has succeeded; the result is borrowed, not owned.
        k8_ = TClassDeviceK8::Instance();
        macros_ = std::make_unique<core::MacroStore>(macroIo_, paths.configDir / "macro.kiv");
        macros_->LoadStore(false);
        k8_->SetMacroStore(macros_.get());

        // Called once the callbacks, devices and macro store are in place, so that what it finds
        // meets a complete setup.
        hid_->Enumerate();
        const uint32_t start = plat::TickCount();
        while (true) {
            // Cleared before the poll, not after it: a change that arrives during the poll then
            // ends the wait below at once instead of being lost.
            changed_ = false;
            // Being connected is not enough. The settings must be read too, or a command would
            // edit and write back values that did not come from the mouse.
            if (k8_->PollConnection() >= 0 && k8_->IsConnected() && k8_->settingsLoaded)
                break;
            // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFF00 to
            // 0x00000100 gives 0x200, 512 ms. The limit is tested after a poll, so there is at
            // least one, and the total can run over by a pause and a poll.
            if (static_cast<uint32_t>(plat::TickCount() - start) >= kFindMouseMs)
                return CtlResult::Fail(kExitNoDevice, QStringLiteral("no mouse is connected"));
            plat::WaitUntil([this] { return changed_; }, kRetryMs);
        }
        // As the window does when it is shown: every profile from its file, the active
        // one shown.
        k8_->LoadProfiles(-1);
        // The setting commands work on `shownProfile`, so this makes them apply to the profile
        // active in the mouse.
        k8_->ShowProfile(k8_->activeProfile);
        return {};
    }

    // The list has exactly one entry, since Open fails without a mouse. Its path is empty because
    // there is no bus object behind it.
    CtlResult List() override {
        QJsonObject d = k8names::DescribeDevice(*k8_, -1, false);
        d[QStringLiteral("path")] = QString();
        return {kExitDone, {}, QJsonObject{{QStringLiteral("devices"), QJsonArray{d}}}};
    }
    CtlResult Show(int profile) override {
        if (profile < 0 || profile > core::kK8ProfileCount)
            return CtlResult::Fail(kExitUsage, QStringLiteral("the profile must be 1-5"));
        // Users count profiles from 1, the device object from 0: 3 becomes index 2, and 0 picks
        // the shown one.
        const int p = profile == 0 ? k8_->shownProfile : profile - 1;
        return {kExitDone,
                {},
                QJsonObject{{QStringLiteral("device"), k8names::DescribeDevice(*k8_, -1, false)},
                            {QStringLiteral("profiles"), k8names::DescribeProfiles(*k8_)},
                            {QStringLiteral("profile"), k8names::DescribeProfile(*k8_, p)}}};
    }
    CtlResult SetDpi(int stage, int dpi, const QString& color, const QString& enable, bool current,
                     bool apply) override {
        // An empty optional passes on that the colour was not given; a text that cannot be parsed
        // is a usage error before anything is changed.
        std::optional<core::Rgb> rgb;
        if (!color.isEmpty() && !(rgb = k8names::ParseColor(color)))
            return CtlResult::Fail(kExitUsage, QStringLiteral("a colour is RRGGBB (hexadecimal)"));
        std::optional<bool> on;
        // Left empty when neither option was given. Any other text than "enable" means off.
        if (!enable.isEmpty())
            on = enable == QLatin1String("enable");
        return Change(k8names::SetDpiStage(*k8_, k8_->shownProfile, stage, dpi, rgb, on, current),
                      apply);
    }
    CtlResult SetRate(int hz, bool apply) override {
        return Change(k8names::SetReportRate(*k8_, k8_->shownProfile, hz), apply);
    }
    CtlResult SetLight(const QString& effect, const QString& color, int speed, int brightness,
                       bool apply) override {
        // Turns the "not given" marks of the command line, an empty colour and -1, into empty
        // optionals. An explicit 0 stays a value.
        return Change(
            k8names::SetLight(*k8_, k8_->shownProfile, effect,
                              color.isEmpty() ? std::nullopt : std::optional<QString>(color),
                              speed < 0 ? std::nullopt : std::optional<int>(speed),
                              brightness < 0 ? std::nullopt : std::optional<int>(brightness)),
            apply);
    }
    CtlResult SetButton(int button, const QString& function, bool apply) override {
        return Change(k8names::SetButton(*k8_, k8_->shownProfile, button, function), apply);
    }
    CtlResult SwitchProfile(int profile) override {
        if (profile < 1 || profile > core::kK8ProfileCount)
            return CtlResult::Fail(kExitUsage, QStringLiteral("the profile must be 1-5"));
        // Counted before the write, so that Written can tell a new transfer failure from an older
        // one.
        const uint32_t failures = Failures();
        k8_->ShowProfile(profile - 1);
        k8_->ApplySettings(false);
        return Written(failures);
    }
    CtlResult ExportProfile(int profile, const QString& file) override {
        if (profile < 1 || profile > core::kK8ProfileCount)
            return CtlResult::Fail(kExitUsage, QStringLiteral("the profile must be 1-5"));
        const QString path = QFileInfo(file).absoluteFilePath();
        // Tested before the transfer, so an export cannot overwrite a file the program keeps its
        // own profiles in.
        if (!k8_->IsForeignProfileFile(path))
            return CtlResult::Fail(
                kExitUsage,
                QStringLiteral("%1 is one of the program's own profile files").arg(file));
        k8_->TransferProfile(false, profile - 1, path);
        if (!QFileInfo(path).isFile())
            return CtlResult::Fail(kExitRefused, QStringLiteral("cannot write %1").arg(file));
        return {};
    }
    CtlResult ImportProfile(int profile, const QString& file, bool apply) override {
        if (profile < 1 || profile > core::kK8ProfileCount)
            return CtlResult::Fail(kExitUsage, QStringLiteral("the profile must be 1-5"));
        const QString path = QFileInfo(file).absoluteFilePath();
        // The order counts: TransferProfile does the import, and it runs only after the file is
        // known to exist and not to be one of the program's own.
        if (!QFileInfo(path).isFile() || !k8_->IsForeignProfileFile(path) ||
            !k8_->TransferProfile(true, profile - 1, path)) {
            return CtlResult::Fail(
                kExitUsage,
                QStringLiteral("%1 is not a profile file of this mouse (43456 bytes, its checksum)")
                    .arg(file));
        }
        // The imported buttons' macros join the macro store, as an import in the window.
        for (int k = 0; core::MacroRecord* record = k8_->GetButtonRecord(k, profile - 1); ++k) {
            // The top bit of the type is masked off, so 0x85 and 0x05 compare as the same kind.
            // The loop ends at the first button number without a record.
            if ((record->assignment.type & 0x7F) == core::kAssignMacro)
                macros_->AdoptNamedMacro(*record);
        }
        // Without apply, the import goes to that profile's file and the shown profile stays as it
        // is.
        if (!apply) {
            k8_->SaveProfiles(profile - 1);
            return {};
        }
        // Change applies the shown profile, so the imported one must be shown first. The
        // ready-made Done result passes its check.
        k8_->ShowProfile(profile - 1);
        return Change(k8names::Result::Done(), true);
    }
    CtlResult ResetProfile(int profile, bool apply) override {
        if (profile < 1 || profile > core::kK8ProfileCount)
            return CtlResult::Fail(kExitUsage, QStringLiteral("the profile must be 1-5"));
        // Without apply, the defaults are set in the given profile and saved without showing it.
        // The other way has to show it first, as ResetShownProfile takes no number.
        if (!apply) {
            k8_->DefaultProfile(profile - 1);
            k8_->SaveProfiles(profile - 1);
            return {};
        }
        const uint32_t failures = Failures();
        k8_->ShowProfile(profile - 1);
        k8_->ResetShownProfile();
        return Written(failures);
    }
    CtlResult UpdateFirmware(const QString& file,
                             const std::function<void(int, int)>& progress) override {
        return FromNamed(RunFirmwareFile(*k8_, QFileInfo(file).absoluteFilePath(), progress));
    }

private:
    // Applied as "Apply" does; without apply only the profile file keeps the change.
    CtlResult Change(const k8names::Result& result, bool apply) {
        // A rejected edit ends here, before anything is saved or sent.
        if (!result.Ok())
            return FromNamed(result);
        if (!apply) {
            k8_->SaveProfiles(k8_->shownProfile);
            return {};
        }
        const uint32_t failures = Failures();
        k8_->ApplySettings(true);
        k8_->SendTickReport();
        return Written(failures);
    }
    // 0 without an open device; Written tests for the device again before it asks for an error
    // text.
    uint32_t Failures() const { return k8_->hidDevice ? k8_->hidDevice->FailureCount() : 0; }
    // With the cause when a transfer failed since `failures` was counted.
    CtlResult Written(uint32_t failures) {
        // The error text is added only if the count moved. With 3 failures before and 4 after, it
        // belongs to this write; with 3 and 3 it would describe an older one.
        k8names::Result r = k8names::WriteOutcome(*k8_);
        if (r.outcome == k8names::Outcome::kRefused && k8_->hidDevice &&
            k8_->hidDevice->FailureCount() != failures)
            r.message += QStringLiteral(" (%1)").arg(k8_->hidDevice->LastErrorText());
        return FromNamed(r);
    }

    // Declared first and so destroyed last, after the members that use the mouse.
    plat::SingleInstance instance_{kInstanceName, [](const QString& line) { DebugLog(line); }};
    RefusingReceiver receiver_;
    std::unique_ptr<plat::HidController> hid_;
    // Must stay ahead of `macros_`, which is built on it: members are destroyed in reverse order,
    // so the store goes first.
    plat::FileIoAdapter macroIo_;
    std::unique_ptr<core::MacroStore> macros_;
    std::unique_ptr<TDeviceRegistry> registry_;
    // Null until Open has created the devices, and not to be used once `registry_` is reset.
    TClassDeviceK8* k8_ = nullptr;
    bool changed_ = false;
};

}  // namespace

std::unique_ptr<CtlTarget> OpenMouseHere(const LocalOptions& options, CtlResult* failure) {
    auto target = std::make_unique<LocalTarget>();
    CtlResult opened = target->Open(options);
    // On failure the half-opened target is destroyed on return, which gives up the instance role.
    // The reason is handed over only if the caller passed a place for it.
    if (opened.exitCode != kExitDone) {
        if (failure)
            *failure = opened;
        return nullptr;
    }
    return target;
}
