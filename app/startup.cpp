// Start-up of the main window: construction, the instance check, the first
// initialisation and the late start once every window exists.
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <system_error>

#include "app/bus_service.h"
#include "app/instance_signal.h"
#include "app/main_window.h"
#include "app/tray_state.h"
#include "controls/dialog_owner.h"
#include "core/language_tables.h"
#include "device/device_k8.h"
#include "device/device_registry.h"
#include "dialogs/setting_dialog.h"
#include "host/instance_messages.h"
#include "macro/macro_editor.h"
#include "platform/hid/hid_controller.h"
#include "platform/system/atomic_file.h"
#include "platform/system/paths.h"
#include "platform/system/single_instance.h"
#include "platform/ui/event_pump.h"
#include "platform/widgets/dark_palette.h"
#include "skin/language_notice.h"
#include "skin/skin_prefetch.h"
#include "update/update_window.h"

namespace {

constexpr int kDevChangeIntervalMs = 2000;
// Holds until SendTickCount() runs, which switches the timer to core::kTickCountIntervalMs.
constexpr int kLightSyncIntervalMs = 10000;

// A socket path wins over the simulator when both are given; with neither, the options keep their
// default backend.
plat::HidBackendOptions BackendOptions(const CommandLine& c) {
    plat::HidBackendOptions o;
    if (c.hidSocket) {
        o.kind = plat::HidBackendKind::Socket;
        o.socketPath = *c.hidSocket;
    } else if (c.simulate) {
        o.kind = plat::HidBackendKind::Simulator;
        o.simulatorMemory = c.simMemory ? *c.simMemory : plat::DefaultSimulatedMemoryFile();
    }
    return o;
}

// A missing or empty file gives a null icon, which is what SetTrayIcon() tests with isNull() to
// choose a fallback.
QIcon LoadIcon(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0)
        return QIcon();
    return QIcon(QString::fromStdString(file.string()));
}

}  // namespace

// The order of the steps matters: paths before the settings and icons that are read from them, the
// timers before CreateTray() connects one of them, and the tray and icons before InitInstance()
// shows them. When InitInstance() ends the program, the object is left with Constructed false, and
// the destructor still has to cope with members that were not made, such as wmInput_.
TForm1::TForm1(const CommandLine& commandLine, QWidget* parent, TForm1Services services)
    : QWidget(parent, Qt::FramelessWindowHint),
      commandLine_(commandLine),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("TForm1"));
    hide();
    // What Qt draws itself (selections in the edits, its dialogs and boxes) in the skins'
    // dark colours, not in the desktop's light ones.
    plat::UseDarkSkinPaletteEverywhere();

    TimerDevChange = new QTimer(this);
    // Intervals with a meaning never fire early (coarse timers may, by up to 5 %).
    TimerDevChange->setTimerType(Qt::PreciseTimer);
    TimerDevChange->setInterval(kDevChangeIntervalMs);
    connect(TimerDevChange, &QTimer::timeout, this, [this] { TimerDevChangeTimer(); });
    // Only made here: CreateTray() connects its timeout and StartRunning() starts it.
    TimerLightSyncSetTickCount = new QTimer(this);
    TimerLightSyncSetTickCount->setTimerType(Qt::PreciseTimer);
    TimerLightSyncSetTickCount->setInterval(kLightSyncIntervalMs);

    // The result may be null, so users of HidCtrl test it first; the registry is then simply given
    // a null controller.
    HidCtrl = plat::MakeHidController(BackendOptions(commandLine_));
    if (HidCtrl) {
        HidCtrl->OnDeviceChange = [this] { HidCtrlDeviceChange(); };
        HidCtrl->OnDeviceData = [this](plat::HidDevice* device, uint8_t reportId,
                                       const uint8_t* report, uint16_t size) {
            HidCtrlDeviceData(device, reportId, report, size);
        };
        HidCtrl->OnMessage = [](const QString& text) { DebugLog("[Unit1] " + text); };
    }
    SetHidController(HidCtrl.get());
    SetHostWindow(this);
    // A closing dialog gives the focus back to the window it came from.
    SetDialogOpenObserver(DialogOwnerBracket);

    SetMessageFilter(true);

    paths_ = plat::ResolvePaths(commandLine_.configDir, commandLine_.dataDir);
    SetAppPaths(paths_.dataDir, paths_.configDir);
    CreateSessionServices();
    StartupMark("session services");
    BuildLanguageMenu();
    StartupMark("language menu");
    InstallMenuAndScrollBarSkins();
    StartupMark("menu skins");
    CreateTray();
    StartupMark("tray");

    // Both icons must be loaded before InitInstance(), because ShowTrayAtStart() runs inside it
    // and a null iconPlugged_ would leave the tray icon unset.
    iconUnplugged_ = LoadIcon(paths_.dataDir / "IconUnplug.ico");
    iconPlugged_ = LoadIcon(paths_.dataDir / "Icon.ico");
    if (!iconPlugged_.isNull())
        QApplication::setWindowIcon(iconPlugged_);

    if (!plat::IsTerminating() && !InitInstance())
        return;

    CreateButtonConfigMenu();
    CreateWmInput();
    // Set last, so that StartRunning() and the receiver's reports do nothing on a window whose
    // construction stopped halfway.
    Constructed = true;
}

// The windows are made elsewhere and handed over as plain pointers; each may be null, which is why
// their users test them.
void TForm1::SetSecondaryWindows(TFormSetup* setup, TFormHint* hint, TFormEdit* edit,
                                 TFormUpdate* update) {
    formSetup_ = setup;
    formHint_ = hint;
    formEdit_ = edit;
    if (formEdit_ != nullptr) {
        // The light-sync dialog can reach the devices while it is open only through these two
        // callbacks, which capture this window and so must not be called after it is gone.
        formEdit_->SendLightSync = [this](const core::LightSyncSettings* settings, int mode,
                                          int arg, int deviceBit) {
            return SendLightSync(settings, mode, arg, deviceBit);
        };
        formEdit_->LightSyncDeviceMask = [this] { return GetLightSyncDeviceMask(); };
    }
    formUpdate_ = update;
    if (formUpdate_)
        formUpdate_->OnUpdateCount = [this](int count) { SetUpdateAvailable(count); };
}

// The flag comes first because quit() does nothing while no event loop runs, as can be the case
// during start-up; the later start-up steps test the flag instead.
void TForm1::Terminate() {
    plat::SetTerminating(true);
    QCoreApplication::quit();
}

// Returns false when this process must not go on, and has then already called Terminate(). The
// instance lock is taken before any settings or devices are touched, so a second start never works
// on the files of the running one.
bool TForm1::InitInstance() {
    QApplication::setApplicationDisplayName(QString());
    setWindowTitle(QString());

    ShowOnFirstArrival = !commandLine_.hide;
    DemoMode = commandLine_.demo;
    BetaMode = commandLine_.beta;
    SetCommandLineModes(DemoMode, BetaMode);
    DeleteSettingsOnExit = commandLine_.destroy && commandLine_.destroyDelete;

    InstanceSemaphore = std::make_unique<plat::SingleInstance>(
        kInstanceName, [](const QString& line) { DebugLog(line); });
    const auto role = InstanceSemaphore->Acquire();
    // A destroy command ends this process even when it is the first instance. A second instance
    // always ends, after passing its command line on to the running one.
    bool mustEnd = commandLine_.destroy;
    if (role == plat::SingleInstance::Role::Second) {
        ::SignalRunningInstance(*InstanceSemaphore, commandLine_);
        mustEnd = true;
    } else {
        InstanceSemaphore->SetReceiver(&receiver_, {kMsgClose, kMsgShow});
        // The same rule as in ExitClick(): no closing while firmware is being written, here for a
        // request from another instance.
        InstanceSemaphore->SetRefusal(
            [](uint32_t message) { return message == kMsgClose && IsFirmwareUpdating(); });
    }

    DeleteSettingsOnExit = false;
    if (mustEnd) {
        Terminate();
        return false;
    }

    QApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));
    StartupMark("single-instance lock");
    // A failure to create the devices has already called Terminate() inside; calling it again only
    // sets the same flag and asks to quit once more.
    if (!InitDevicesAndSettings() || plat::IsTerminating()) {
        Terminate();
        return false;
    }

    StartupMark("settings, device objects");
    // Shown only once the lock is held, so a second start puts no icon in the tray.
    ShowTrayAtStart();
    // Pages built in the language's font need no second drawing when it is applied.
    UseLanguageWindowFont();
    if (!BuildMainWindow()) {
        QMessageBox::critical(nullptr, QString(), QStringLiteral("Application Init Fail!!"));
        Terminate();
        return false;
    }
    // The running instance is found through its socket, so the title is the product's.
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    return true;
}

bool TForm1::InitDevicesAndSettings() {
    std::error_code ec;
    std::filesystem::create_directories(paths_.configDir, ec);
    // A failure is only logged and the start goes on, with the settings that can be read.
    if (ec)
        DebugLog(QStringLiteral("[Unit1] cannot create %1: %2")
                     .arg(QString::fromStdString(paths_.configDir.string()),
                          QString::fromStdString(ec.message())));
    LoadLightSyncData();
    LoadLanguageSettingAndChooseTable();

    if (!CreateDeviceObjects()) {
        QMessageBox::critical(nullptr, QString(), QStringLiteral("CreateClassDevice...Fail!!"));
        Terminate();
        return false;
    }
    // Must follow CreateDeviceObjects(), since it hands the macro store and pointer settings to
    // the K8 object. The clean-up after it also needs the device objects, which name their own
    // files.
    ConnectDeviceServices();
    RemoveStaleTempFiles();
    return true;
}

void TForm1::RemoveStaleTempFiles() {
    // No other instance writes here, so a temporary file of one of the program's own files
    // found now is what a write cut short by a kill left behind. Every other file is the
    // user's.
    std::vector<std::string> names = MainSettingsFileNames();
    // Each device adds its own file names to the main ones; a temporary file that belongs to none
    // of these names is left alone.
    for (int i = 0; i < GetDeviceCount(); ++i) {
        if (TClassDevice* d = GetDevice(i)) {
            const auto own = d->OwnFileNames();
            names.insert(names.end(), own.begin(), own.end());
        }
    }
    if (const std::size_t n = plat::RemoveStaleTempFiles(paths_.configDir, names))
        DebugLog(QStringLiteral("[Unit1] removed %1 unfinished temporary files").arg(n));
}

void TForm1::ConnectDeviceServices() {
    macroStore_ = std::make_unique<core::MacroStore>(macroFileIo_, paths_.configDir / "macro.kiv");
    macroStore_->LoadStore(false);
    // Settings supplied by the caller are moved out of services_, which no longer holds them
    // afterwards; otherwise the session's own are made.
    pointerSettings_ = services_.pointerSettings
                           ? std::move(services_.pointerSettings)
                           : plat::MakeSessionPointerSettings(
                                 [](const QString& text) { DebugLog("[Unit1] " + text); });
    if (TClassDeviceK8* k8 = TClassDeviceK8::Instance()) {
        // The device only borrows both pointers. This window owns the objects, so they have to
        // stay alive as long as the device may use them.
        k8->SetMacroStore(macroStore_.get());
        k8->SetPointerSettings(pointerSettings_.get());
    }
}

void TForm1::LoadLanguageSettingAndChooseTable() {
    LanguageSetting = ReadLanguageSetting(paths_.configDir);
    ChooseLanguageTable();
}

// The late half of the start, for when the secondary windows have been set. It switches on what
// CreateTray() and ShowTrayAtStart() held back: the tray's menu, its enabled state and the update
// entry.
void TForm1::StartRunning() {
    if (plat::IsTerminating() || !Constructed)
        return;
    AnnounceLanguageChange(this);
    StartupMark("language fonts and texts");
    if (CoolTrayIcon1())
        CoolTrayIcon1()->SetMenu(TntPopupMenuTrayIcon);
    Started = true;
    sessionBus_ = std::make_unique<SessionBus>(*this, SessionBus::SessionConnection());
    if (HidCtrl)
        HidCtrl->Enumerate();
    // Called directly after the enumeration, and also when there is no controller, so the device
    // state is worked out once in any case.
    HidCtrlDeviceChange();
    if (CheckUpdate)
        CheckUpdate->setEnabled(true);
    if (CoolTrayIcon1())
        CoolTrayIcon1()->SetEnabled(true);
    // An earlier SendTickCount() may have changed the interval of the stopped timer, so it is set
    // again; the first timeout comes 10 seconds from here.
    TimerLightSyncSetTickCount->setInterval(kLightSyncIntervalMs);
    TimerLightSyncSetTickCount->start();
    if (formUpdate_)
        formUpdate_->RefreshPendingUpdates();
    DropSkinPrefetch();
    // Looking into the icon theme reads its index and caches (about 10 ms), so it waits
    // until start-up is over.
    QTimer::singleShot(0, this, [this] { UseThemeIcon(); });
}

void TForm1::UseThemeIcon() {
    // The desktop's icon theme holds the installed icon at every size a panel asks for.
    if (plat::IsTerminating() || !QIcon::hasThemeIcon(QStringLiteral("harrow800")))
        return;
    iconPlugged_ = QIcon::fromTheme(QStringLiteral("harrow800"));
    QApplication::setWindowIcon(iconPlugged_);
    // The tray still shows the icon loaded from the file, so the choice is made again with the
    // present availability.
    SetTrayIcon(AnyDeviceAvailable(true));
}
