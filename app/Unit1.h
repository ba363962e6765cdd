#pragma once
// The main window: start-up, single instance, the message procedure and shutdown. The
// skinned face is built by BuildMainWindow(); until it exists the window stays an empty
// borderless widget that is never shown.
#include <QIcon>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "app/command_line.h"
#include "app/host_services.h"
#include "platform/system/paths.h"
#include "platform/ui/posted_message.h"

class QTimer;
class QCloseEvent;
class TFormSetup;
class TFormHint;
class TFormEdit;
class TFormUpdate;
class TDeviceRegistry;

namespace plat {
class SingleInstance;
class HidController;
}  // namespace plat

class TForm1 : public QWidget, public HostWindow {
public:
    explicit TForm1(const CommandLine& commandLine, QWidget* parent = nullptr);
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
    void SignalRunningInstance();
    bool CreateDeviceObjects();
    void FreeDevices();
    void LoadLanguageSettingAndChooseTable();

    CommandLine commandLine_;
    plat::AppPaths paths_;
    Receiver receiver_{this};
    std::unique_ptr<plat::SingleInstance> InstanceSemaphore;
    std::unique_ptr<plat::HidController> HidCtrl;
    std::unique_ptr<TDeviceRegistry> registry_;
    QIcon iconPlugged_;
    QIcon iconUnplugged_;
    bool busyLocked_ = false;

    TFormSetup* formSetup_ = nullptr;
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
void RemoveFolderIfEmpty(const std::filesystem::path& configDir);
