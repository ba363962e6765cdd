#pragma once
// The setting dialogs: a borderless modal window whose face is a skin page, with the
// window's own edits laid over named skin controls. It runs the text-entry dialog (launch
// a program, send a string), the profile manager, the colour chooser and the light-sync
// dialog, each on a page class of its own; it stays hidden until asked for.
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "host/profile_manager_host.h"

class TSkin;
class TSkinButton;
class TSkinSurface;
class TClassDevice;
class ColorPage;
class LightSyncPage;
class EditPage;
class ProfileManagerPage;
namespace core {
struct ColorChoice;
struct LightSyncSettings;
}  // namespace core

class TFormEdit : public QWidget {
public:
    explicit TFormEdit(QWidget* parent = nullptr);
    ~TFormEdit() override;

    // The setting dialog window of the program: the last one constructed, or null.
    static TFormEdit* Instance();

    // 1 confirmed, 2 cancelled (also when the page cannot be loaded). The entered text
    // is TntEditExeName's afterwards.
    int ExecuteText(const QString& skinFile, const QString* nameText, const QString& valueText,
                    const QString& title, const QString& hint, const QString& hint1);

    // The game-profile manager on a copy of table (the five names and linked programs);
    // on confirmation the copy is written back. The rectangle places the window when it
    // has a positive size, else the main window's does.
    int ExecuteProfiles(const QString& skinFile, ProfileNameTable& table, int left, int top,
                        int right, int bottom);
    // The manager's working record while it runs (null otherwise).
    const ProfileNameTable* WorkingProfiles() const;

    TSkin* Page() const { return page_; }
    bool Running() const { return loop_ != nullptr; }

    TSkinSurface* Image1 = nullptr;
    QLineEdit* TntEditName = nullptr;
    QLineEdit* TntEditExeName = nullptr;
    // The program picker behind "browser": the chosen file's full path, or "" when none.
    // Defaults to the file dialog; tests put their own in place.
    std::function<QString(const QString& start)> BrowseForProgram;

    // Ends a running dialog with this result (as "Ok" or "Cancel" would).
    void Finish(int result);

    // The colour chooser: 1 confirmed (the user colours are written to userColorFile and
    // choice is updated), 2 cancelled (device previews the unchanged choice again).
    int ExecuteColor(TClassDevice* device, const QString& skinFile, core::ColorChoice* choice,
                     const std::filesystem::path& userColorFile);
    // ChooseColor of the device pages, on the current device and the config folder's
    // user colours: true when confirmed (rgb and extra are then written back).
    bool ChooseColorDialog(int* rgb, int mode, unsigned char* extra);
    // The light-sync dialog on the 48-byte settings and their checksum word, which is
    // handed back as it came in: 1 confirmed, 2 cancelled.
    int ExecuteLightSync(const QString& skinFile, std::span<uint8_t, 50> settings);
    // Device icons of a running light-sync dialog follow the available device kinds;
    // with send, the settings go to the devices.
    void SetLightSyncDevices(int availableMask, bool send);
    bool LightSyncRunning() const { return lightSync_ != nullptr; }
    // The colour controls of a running colour or light-sync dialog, else null.
    ColorPage* Colors() const { return colors_; }
    // How the light-sync dialog reaches the devices (the main window's services).
    std::function<int(const core::LightSyncSettings* settings, int mode, int arg, int deviceBit)>
        SendLightSync;
    std::function<int()> LightSyncDeviceMask;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SkinClick(TSkin* page, TSkinButton* control);
    void FreePage();
    void Browse();
    // Shows the loaded page modally until Finish; then hides it and frees the page.
    void RunColorPage(const QString& skinFile);

    // The page of the running text-entry or profile dialog: what the edits do.
    EditPage* edits_ = nullptr;
    ProfileManagerPage* profiles_ = nullptr;

    TSkin* page_ = nullptr;
    QPointer<QEventLoop> loop_;
    int result_ = 2;
    ColorPage* colors_ = nullptr;
    LightSyncPage* lightSync_ = nullptr;
};

// Whether the program picker accepts a file: it exists and is an executable, or a
// Windows program (".exe", started through Wine).
bool IsLaunchableProgram(const QString& path);
// The file dialog behind "browser".
QString BrowseForProgramFile(QWidget* parent, const QString& start);
