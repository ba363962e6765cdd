#pragma once
// Host services: the plain functions through which device objects, skin pages and the
// secondary windows reach the main window. None of them takes ownership of what it is
// given. The main window registers itself as the HostWindow; until it does (and in tests
// that register a fake) the window-facing services do nothing and answer neutrally.
#include <QColor>
#include <QRect>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>

class TClassDevice;
class TSkin;

namespace plat {
class HidController;
class MessageReceiver;
class BalloonHint;
}  // namespace plat
namespace core {
class LanguageChoice;
}  // namespace core

// What the main window provides to the services. Implemented by TForm1.
class HostWindow {
public:
    virtual ~HostWindow() = default;
    virtual plat::MessageReceiver* MessageTarget() = 0;
    virtual QRect Bounds() const = 0;
    virtual bool IsVisible() const = 0;
    virtual QString MainFontName() const = 0;
    virtual int MainFontCharset() const = 0;
    // Busy lock changed from unlocked to locked (true) or back (false).
    virtual void BusyLockChanged(bool locked) = 0;
    virtual void CloseSkinPopups() = 0;
    virtual plat::BalloonHint* BalloonHint() = 0;
};

// The device registry as the services see it. Implemented by the registry in device/.
class DeviceDirectory {
public:
    virtual ~DeviceDirectory() = default;
    virtual int Count() const = 0;
    virtual TClassDevice* At(int index) const = 0;  // null outside 0..Count()-1
    virtual int CurrentIndex() const = 0;
};

void SetHostWindow(HostWindow* window);
void SetDeviceDirectory(DeviceDirectory* directory);
HostWindow* GetHostWindow();

// Registry and window access.
int GetDeviceCount();
TClassDevice* GetDevice(int index);
TClassDevice* GetCurrentDevice();
plat::HidController* GetHidController();
void SetHidController(plat::HidController* controller);
plat::MessageReceiver* GetMainFormHandle();
QRect GetMainFormRect();
bool IsMainFormVisible();
QString GetMainFontName();
int GetMainFontCharset();
plat::BalloonHint* GetBalloonHint();

// Folders (each ends without a separator; join relative names with plat::JoinRelative).
std::filesystem::path GetSkinPath();
std::filesystem::path GetConfigPath();
std::filesystem::path GetDataPath();
void SetAppPaths(const std::filesystem::path& dataDir, const std::filesystem::path& configDir);

bool IsDemoMode();
bool IsBetaMode();
void SetCommandLineModes(bool demo, bool beta);

// The language choice of this run, and texts of its current table.
core::LanguageChoice& CurrentLanguage();
QString GetLanguageText(int row);
QString GetLanguageCode(bool english);

// Busy lock and state flags.
void SetMainFormEnabled(bool enable);
bool IsMainFormEnabled();
bool IsFirmwareUpdating();
void SetFirmwareUpdating(bool on);
TClassDevice* GetUpdatingDevice();
void SetUpdatingDevice(TClassDevice* device);
bool IsLoaderMode();
void SetLoaderMode(bool on);
void SetDialogOpen(bool open);
// Told of every opening and closing that SetDialogOpen brackets (the main window gives
// the focus back to the window a dialog came from).
void SetDialogOpenObserver(std::function<void(bool)> observer);
bool IsDialogOpen();
void SetSkinEventActive(bool active);
bool IsSkinEventActive();
void SetPopupMenuActive(int active);
bool IsPopupMenuActive();

// Status line and progress of a long operation; nothing happens without a status skin.
// The bookkeeping lives here; the drawing on the skin page goes through the StatusSink
// that the main window registers (nothing is drawn without one).
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void SetCaption(TSkin* skin, const QString& control, const QString& text) = 0;
    virtual void SetProgressRange(TSkin* skin, const QString& control, int min, int max,
                                  int position) = 0;
    virtual void SetProgressPosition(TSkin* skin, const QString& control, int position) = 0;
    // Moves the bar to its own maximum.
    virtual void CompleteProgress(TSkin* skin, const QString& control) = 0;
};
void SetStatusSink(StatusSink* sink);
StatusSink* GetStatusSink();
TSkin* GetStatusSkin();
void SetStatusTarget(TSkin* skin, const QString& captionName, const QString& progressName);
void ClearStatusTarget();
void SetProgressRange(int min, int max, int position);
void SetProgressPosition(int position);
void CompleteProgress();
void ShowStatusText(int row);

// Posts message 1138 for a device's button action to the main window.
void PostButtonAction(int code, TClassDevice* device);

// The lParam that messages 1136 and 1138 carry: fixed for the run, never 0.
intptr_t GetApplicationHandle();

// Log sink (the never-shown debug log window); lines like "[Unit1] 5555". Lines logged
// before a sink is registered are kept (up to a limit) and handed to it when it comes.
// With HARROW_DEBUG set in the environment every line also goes to stderr.
class DebugLogSink {
public:
    virtual ~DebugLogSink() = default;
    virtual void AppendLine(const QString& line, const QColor& color) = 0;
};
void SetDebugLogSink(DebugLogSink* sink);
void DebugLog(const QString& line);
void DebugLog(const QString& line, const QColor& color);
// With HARROW_DEBUG set, writes "[Startup] phase" to stderr (never to the log window):
// bench_app times these lines as they arrive to show where start-up goes.
void StartupMark(const char* phase);
