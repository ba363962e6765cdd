#pragma once
// The main window: start-up, single instance, the message procedure and shutdown. The
// skinned face is built by BuildMainWindow(); until it exists the window stays an empty
// borderless widget that is never shown.
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "components/WmInput.h"
#include "core/light_sync_data.h"
#include "core/macro_store.h"
#include "host/host_services.h"
#include "host/profile_manager_host.h"
#include "platform/system/file_io_adapter.h"
#include "platform/system/paths.h"
#include "platform/system/pointer_settings.h"
#include "platform/system/shell_open.h"
#include "platform/system/type_text.h"
#include "platform/system/window_watcher.h"
#include "platform/ui/posted_message.h"
#include "platform/widgets/tray_icon.h"

// The main window's skin page, in the skin folder.
inline constexpr const char* kMainSkinFile = "skin_main.ini";

class QTimer;
class QCloseEvent;
class TFormSetup;
class TFormHint;
class TFormEdit;
class TFormUpdate;
class TFormManual;
class TDeviceRegistry;
class TSkin;
class TSkinButton;
class TSkinSurface;
class TWmInput;
class QMenu;
class QAction;
class SessionBus;
struct RawHidBlock;
struct RawInputDevice;

namespace plat {
class SingleInstance;
class HidController;
class HidDevice;
class TrayIcon;
class TextTyper;
class ShellOpener;
}  // namespace plat

// Session services the main window is handed; the ones left empty are made for the
// session (system tray, X11 typing, desktop opener).
struct TForm1Services {
    std::unique_ptr<plat::TrayIcon> trayIcon;
    std::unique_ptr<plat::TextTyper> textTyper;
    std::unique_ptr<plat::ShellOpener> shellOpener;
    std::unique_ptr<plat::PointerSettings> pointerSettings;
    // The device models in table order; empty for the models this program supports.
    std::vector<std::function<TClassDevice*()>> deviceFactories;
    // What tells automatic profile switching that a program started.
    std::unique_ptr<plat::WindowWatcher> windowWatcher;
};

class TForm1 : public QWidget, public HostWindow {
public:
    explicit TForm1(const CommandLine& commandLine, QWidget* parent = nullptr,
                    TForm1Services services = {});
    ~TForm1() override;

    // The later windows, known once they exist (closed together with this one).
    void SetSecondaryWindows(TFormSetup* setup, TFormHint* hint, TFormEdit* edit,
                             TFormUpdate* update);

    bool InitInstance();
    bool InitDevicesAndSettings();
    void StartRunning();
    bool BuildMainWindow();
    void SetMessageFilter(bool allow);
    void DeleteUserSettings();
    void HidCtrlDeviceChange();
    void TimerDevChangeTimer();
    void ShowMainWindow(bool show, bool force);

    // Tray menu "Exit": the next close ends the program.
    void ExitClick();
    // The manual in a window of our own, when the desktop cannot open it.
    void ShowManualWindow(const std::filesystem::path& indexFile);

    // The skinned face: pages, devices, captions and the command buttons.
    bool SelectDevice(int index, bool force);
    void NextDevice();
    void PrevDevice();
    void RebuildPageTabs();
    void ShowPage(int page);
    void RefreshMainCaptions();
    void RefreshUpdateControls();
    void SetUpdateAvailable(int count);
    void RefreshProfileSelect();
    void SelectProfile(int profile, int device);
    // The device and profile selector menus at their controls.
    void DeviceSelectPopup(TSkinButton* control);
    void ProfileSelectPopup(TSkinButton* control);
    void MainSkinClick(TSkin* page, TSkinButton* control);
    void ExportProfile(int profile);
    void ImportProfile(int profile);
    // The import once a file is chosen (the dialog's, or one named on the session bus).
    bool ImportProfileFile(int profile, const QString& file);
    // "Apply": every device writes its shown profile and saves the files.
    void ApplyAllDevices();
    // The program's session-bus interface and notifications; null until the late start.
    SessionBus* Bus() const { return sessionBus_.get(); }
    // The profile manager: 0 runs the dialog, 1 commits the exchange record, -1 reloads
    // it from the device and commits it. The selected profile, or -1.
    int ShowProfileManager(int mode, const QRect& rect);

    // Automatic profile switching: a new program's window (or process), message 1136,
    // and the watcher following the hook's state and the linked programs.
    void JvShellHook1ShellMessage(const plat::NewProgram& program);
    bool SwitchProfileMessage(uintptr_t wParam, intptr_t lParam);
    void UpdateProgramWatcher();
    bool AnyProfileLinked() const;
    plat::WindowWatcher* ProgramWatcher() const { return services_.windowWatcher.get(); }
    bool IsDeviceAvailable(int index, bool needReady) const;
    bool AnyDeviceAvailable(bool needReady) const;
    bool AnyDeviceConnected() const;

    // The button-assignment menu and what a pick in it does to a button.
    void CreateButtonConfigMenu();
    bool EditButtonAssignment(QAction* picked, int button, const core::ButtonAssignment* entry);
    QMenu* TntPopupMenuButtonConfig = nullptr;
    // Skinned popup menus and list-box scroll bars for the whole program.
    void InstallMenuAndScrollBarSkins();
    // CloseWindows: the main window alone, or every other window.
    void CloseWindows(bool mainWindow);

    // Language menu, fonts and texts.
    void BuildLanguageMenu();
    void SelectLanguage(int index);
    // The language menu's entry of the current table is checked.
    void MarkCurrentLanguage();
    void ApplyLanguageFonts();
    // Gives the window the language's font and charset (pages built afterwards take them
    // from there); false when the language names no font.
    bool UseLanguageWindowFont();
    // The texts outside the skin pages: the toolkit's translations, the tray and button
    // menus, the profile selector. The pages write their own (WriteMainTexts, the device
    // pages' writers) when the language change is announced.
    void ApplyLanguageTexts();
    void WriteMainTexts();
    int LanguageSetting = -1;

    // Incoming device data and the receiver's reports.
    void HidCtrlDeviceData(plat::HidDevice* device, uint8_t reportId, const uint8_t* report,
                           uint16_t size);
    void WmInputHidDataIn(const RawInputDevice& device, const RawHidBlock& raw);
    // Message 1138: launch the program or type the text a mouse button names.
    bool ButtonActionMessage(uintptr_t wParam, intptr_t lParam);

    // Tray icon, light-sync data and the tick count.
    void UpdateTrayState(int state);
    void SetTrayIcon(bool plugged);
    void UseThemeIcon();
    void ConfigClick();
    void StartWithDesktopClick(bool checked);
    void CheckUpdateClick();
    void CoolTrayIcon1DblClick();
    void LoadLightSyncData();
    void SaveLightSyncData();
    int SendLightSync(const core::LightSyncSettings* settings, int mode, int arg, int deviceBit);
    int GetLightSyncDeviceMask() const;
    void SendTickCount(int deviceIndex);
    void TimerLightSyncSetTickCountTimer();
    // The light-sync dialog of the "Light Sync" button; confirmed settings are saved and sent.
    void RunLightSyncDialog();

    TSkin* MainSkin = nullptr;
    TSkinSurface* Image1 = nullptr;
    QPoint PageOrigin;
    QMenu* DeviceSelectMenu = nullptr;
    QMenu* TntPopupMenuProfileSelect = nullptr;
    QMenu* TntPopupMenuLanguage = nullptr;
    QMenu* TntPopupMenuTrayIcon = nullptr;
    QAction* Config = nullptr;
    QAction* N2 = nullptr;
    QAction* CheckUpdate = nullptr;
    QAction* N1 = nullptr;
    QAction* Exit = nullptr;
    // "Start with the desktop": checked while the autostart entry is in place.
    QAction* StartWithDesktop = nullptr;
    int UpdateCount = 0;
    core::LightSyncData LightSync;
    plat::TrayIcon* CoolTrayIcon1() const { return services_.trayIcon.get(); }
    TWmInput* WmInput() const { return wmInput_.get(); }
    plat::HidController* HidController() const { return HidCtrl.get(); }

    // The main window's message procedure (messages 1135, 1137, 1224, 537).
    bool WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // HostWindow
    plat::MessageReceiver* MessageTarget() override;
    QRect Bounds() const override;
    bool IsVisible() const override;
    QString MainFontName() const override;
    int MainFontCharset() const override;
    void BusyLockChanged(bool locked) override;
    void CloseSkinPopups() override;
    plat::BalloonHint* BalloonHint() override;

    bool ShowOnFirstArrival = true;
    bool DeleteSettingsOnExit = false;
    bool DemoMode = false;
    bool BetaMode = false;
    bool Constructed = false;
    bool Started = false;
    // 1: the next close ends the program; 0: a close only hides the window.
    int ClosingForReal = 0;

    const plat::AppPaths& Paths() const { return paths_; }
    QTimer* TimerDevChange = nullptr;
    QTimer* TimerLightSyncSetTickCount = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Answers the language change notice: fonts first, then the texts outside the pages.
    bool event(QEvent* event) override;

private:
    class Receiver : public plat::MessageReceiver {
    public:
        explicit Receiver(TForm1* form) : plat::MessageReceiver(nullptr), form_(form) {}
        bool WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
            return form_->WndProc(message, wParam, lParam);
        }

    private:
        TForm1* form_;
    };

    void Terminate();
    // Second start: hands the command to the running instance.
    bool CreateDeviceObjects();
    void FreeDevices();
    void LoadLanguageSettingAndChooseTable();
    // Constructor steps of the tray, the receiver listener and the session services.
    void CreateSessionServices();
    void CreateTray();
    void ShowTrayAtStart();
    void CreateWmInput();
    void FreeMainSkin();
    void ChooseLanguageTable();
    // The macro store and the session's pointer settings, handed to the device objects.
    void ConnectDeviceServices();
    void RemoveStaleTempFiles();
    // One pass of the device-change handling (HidCtrlDeviceChange guards re-entry).
    void ScanDevices();

    CommandLine commandLine_;
    plat::AppPaths paths_;
    Receiver receiver_{this};
    std::unique_ptr<plat::SingleInstance> InstanceSemaphore;
    std::unique_ptr<plat::HidController> HidCtrl;
    // Declared before the registry: the device objects use them until they are freed.
    plat::FileIoAdapter macroFileIo_;
    std::unique_ptr<core::MacroStore> macroStore_;
    std::unique_ptr<plat::PointerSettings> pointerSettings_;
    std::unique_ptr<TDeviceRegistry> registry_;
    QIcon iconPlugged_;
    QIcon iconUnplugged_;
    bool busyLocked_ = false;
    TForm1Services services_;
    QPointer<TFormManual> manualWindow_;
    std::unique_ptr<TWmInput> wmInput_;
    plat::BalloonHint* balloonHint_ = nullptr;
    bool showingMainWindow_ = false;
    bool scanningDevices_ = false;
    bool rescanPending_ = false;

    // After the registry: it goes first, while the devices it refers to still exist.
    std::unique_ptr<SessionBus> sessionBus_;
    ProfileNameTable profileExchange_;
    std::unique_ptr<ProfileManagerHost> profileManagerHost_;

    int mainFontCharset_ = 1;         // the language's, once UseLanguageWindowFont ran
    QPointer<TFormSetup> formSetup_;  // may go before or after this window
    TFormHint* formHint_ = nullptr;
    TFormEdit* formEdit_ = nullptr;
    TFormUpdate* formUpdate_ = nullptr;
};

// Reads "Language" of section "Setting" in config_main.ini: -1 when the file is missing
// (nothing written); -1 written back when the file exists but the key is missing or empty.
int ReadLanguageSetting(const std::filesystem::path& configDir);

// Deletes the settings files of the program in configDir (not the devices' own files)
// and, when it is empty then, the folder.
void DeleteMainSettingsFiles(const std::filesystem::path& configDir);
// The names of those files.
std::vector<std::string> MainSettingsFileNames();
void RemoveFolderIfEmpty(const std::filesystem::path& configDir);
