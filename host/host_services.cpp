#include "host/host_services.h"

#include <functional>

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <deque>
#include <utility>

#include "core/language_tables.h"
#include "host/instance_messages.h"
#include "host/process_state.h"
#include "host/shell_hook.h"
#include "platform/system/paths.h"
#include "platform/ui/posted_message.h"

namespace {

// Lines kept for a log sink that does not exist yet (start-up logs before the debug log
// window is created).
constexpr std::size_t kPendingLogLimit = 2000;

// The colour is kept with the text so that a replayed line reaches the sink as it was logged.
struct PendingLine {
    QString text;
    QColor color;
};

// The raw pointers here are borrowed, so whoever registers an object must register null or a
// successor before the object dies.
struct HostState {
    HostWindow* window = nullptr;
    DeviceDirectory* directory = nullptr;
    plat::HidController* hid = nullptr;
    StatusSink* statusSink = nullptr;
    DebugLogSink* logSink = nullptr;
    std::deque<PendingLine> pendingLog;

    std::filesystem::path dataDir;
    std::filesystem::path skinDir;
    std::filesystem::path configDir;
    bool demo = false;
    bool beta = false;

    // The last value requested, not the lock itself: after two locks and one unlock it is true
    // while busyNesting is still 1.
    bool mainFormEnabledState = true;
    int busyNesting = 0;
    bool firmwareUpdating = false;
    bool loaderMode = false;
    TClassDevice* updatingDevice = nullptr;
    TSkin* statusSkin = nullptr;
    QString statusCaptionName;
    QString statusProgressName;
    int dialogNesting = 0;
    std::function<void(bool)> dialogObserver;
    int skinEventNesting = 0;
    bool popupMenuActive = false;
};

HostState& State() {
    return ProcessState::Current().Slot<HostState>();
}

// Read at every line, not kept: the log goes to stderr while the environment asks for it.
bool DebugToStderr() {
    return !qEnvironmentVariableIsEmpty("HARROW_DEBUG");
}

// A counter of nested brackets that never goes below zero.
void Bracket(int& counter, bool open) {
    if (open)
        ++counter;
    else if (counter > 0)
        --counter;
}

}  // namespace

void SetHostWindow(HostWindow* window) {
    State().window = window;
}
void SetDeviceDirectory(DeviceDirectory* directory) {
    State().directory = directory;
}
HostWindow* GetHostWindow() {
    return State().window;
}

int GetDeviceCount() {
    auto* d = State().directory;
    return d != nullptr ? d->Count() : 0;
}

// Checks the range before asking the directory, so a stale or negative index gives null.
TClassDevice* GetDevice(int index) {
    auto* d = State().directory;
    if (d == nullptr || index < 0 || index >= d->Count())
        return nullptr;
    return d->At(index);
}

TClassDevice* GetCurrentDevice() {
    auto* d = State().directory;
    if (d == nullptr)
        return nullptr;
    // Goes through GetDevice so that an index outside the list, such as -1, gives null.
    return GetDevice(d->CurrentIndex());
}

plat::HidController* GetHidController() {
    return State().hid;
}
void SetHidController(plat::HidController* controller) {
    State().hid = controller;
}

plat::MessageReceiver* GetMainFormHandle() {
    auto* w = State().window;
    return w != nullptr ? w->MessageTarget() : nullptr;
}

QRect GetMainFormRect() {
    auto* w = State().window;
    return w != nullptr ? w->Bounds() : QRect();
}

bool IsMainFormVisible() {
    auto* w = State().window;
    return w != nullptr && w->IsVisible();
}

// MainFont in the host controls takes an empty name as a request for the default family.
QString GetMainFontName() {
    auto* w = State().window;
    return w != nullptr ? w->MainFontName() : QString();
}

int GetMainFontCharset() {
    auto* w = State().window;
    return w != nullptr ? w->MainFontCharset() : 0;
}

plat::BalloonHint* GetBalloonHint() {
    auto* w = State().window;
    return w != nullptr ? w->BalloonHint() : nullptr;
}

std::filesystem::path GetSkinPath() {
    return State().skinDir;
}
std::filesystem::path GetConfigPath() {
    return State().configDir;
}
std::filesystem::path GetDataPath() {
    return State().dataDir;
}

void SetAppPaths(const std::filesystem::path& dataDir, const std::filesystem::path& configDir) {
    auto& s = State();
    // Normalising works on the text alone: the folders need not exist and symbolic links are not
    // resolved.
    s.dataDir = dataDir.lexically_normal();
    s.configDir = configDir.lexically_normal();
    // "a/b/" normalises to "a/b/": drop the trailing separator so callers can join names.
    if (s.dataDir.has_relative_path() && !s.dataDir.has_filename())
        s.dataDir = s.dataDir.parent_path();
    // A bare root such as "/" has no relative part and is kept as it is.
    if (s.configDir.has_relative_path() && !s.configDir.has_filename())
        s.configDir = s.configDir.parent_path();
    // Built after the trailing separator is dropped: "/opt/app/" becomes "/opt/app" and gives
    // "/opt/app/skins".
    s.skinDir = s.dataDir / "skins";
}

bool IsDemoMode() {
    return State().demo;
}
bool IsBetaMode() {
    return State().beta;
}
void SetCommandLineModes(bool demo, bool beta) {
    State().demo = demo;
    State().beta = beta;
}

core::LanguageChoice& CurrentLanguage() {
    return ProcessState::Current().Slot<core::LanguageChoice>();
}

QString GetLanguageText(int row) {
    return QString::fromStdU16String(CurrentLanguage().Text(row));
}

QString GetLanguageCode(bool english) {
    return QString::fromStdString(CurrentLanguage().Code(english));
}

// Calls nest and must be paired. Lock, lock, unlock, unlock takes the counter through 1, 2, 1, 0,
// and only the first and last calls act; an unlock at zero changes no more than the requested
// state.
void SetMainFormEnabled(bool enable) {
    auto& s = State();
    s.mainFormEnabledState = enable;
    bool act = false;
    if (!enable) {
        act = ++s.busyNesting == 1;
    } else if (s.busyNesting > 0) {
        act = --s.busyNesting == 0;
    }
    if (!act)
        return;
    // Nothing switches profiles while the main window is locked.
    if (!enable)
        SetShellHook(false, false);
    // The hook goes off before the window hears of the lock and comes back on only after the
    // window has handled the unlock. Skin popups are closed in both directions.
    if (s.window != nullptr) {
        s.window->BusyLockChanged(!enable);
        s.window->CloseSkinPopups();
    }
    if (enable)
        SetShellHook(true, false);
}

bool IsMainFormEnabled() {
    return State().mainFormEnabledState;
}
bool IsFirmwareUpdating() {
    return State().firmwareUpdating;
}
void SetFirmwareUpdating(bool on) {
    State().firmwareUpdating = on;
}
TClassDevice* GetUpdatingDevice() {
    return State().updatingDevice;
}
void SetUpdatingDevice(TClassDevice* device) {
    State().updatingDevice = device;
}
bool IsLoaderMode() {
    return State().loaderMode;
}
void SetLoaderMode(bool on) {
    State().loaderMode = on;
}

// The observer runs before the counter changes, so inside it IsDialogOpen still gives the earlier
// answer: false for the first opening, true for the last closing. A closing without a matching
// opening is not reported.
void SetDialogOpen(bool open) {
    if ((open || State().dialogNesting > 0) && State().dialogObserver)
        State().dialogObserver(open);
    Bracket(State().dialogNesting, open);
}
void SetDialogOpenObserver(std::function<void(bool)> observer) {
    State().dialogObserver = std::move(observer);
}
bool IsDialogOpen() {
    return State().dialogNesting != 0;
}
void SetSkinEventActive(bool active) {
    Bracket(State().skinEventNesting, active);
}
bool IsSkinEventActive() {
    return State().skinEventNesting != 0;
}
// A plain flag, unlike the dialog and skin event counters: one call with 0 clears it however often
// it was set.
void SetPopupMenuActive(int active) {
    State().popupMenuActive = active != 0;
}
bool IsPopupMenuActive() {
    return State().popupMenuActive;
}

void SetStatusSink(StatusSink* sink) {
    State().statusSink = sink;
}
StatusSink* GetStatusSink() {
    return State().statusSink;
}
TSkin* GetStatusSkin() {
    return State().statusSkin;
}

// Keeps the control names, not the controls, and passes them to the sink on each update. The skin
// pointer is borrowed, so ClearStatusTarget must be called before the skin is destroyed.
void SetStatusTarget(TSkin* skin, const QString& captionName, const QString& progressName) {
    auto& s = State();
    s.statusSkin = skin;
    s.statusCaptionName = captionName;
    s.statusProgressName = progressName;
}

void ClearStatusTarget() {
    SetStatusTarget(nullptr, QString(), QString());
}

void SetProgressRange(int min, int max, int position) {
    auto& s = State();
    if (s.statusSkin == nullptr || s.statusSink == nullptr)
        return;
    s.statusSink->SetProgressRange(s.statusSkin, s.statusProgressName, min, max, position);
}

void SetProgressPosition(int position) {
    auto& s = State();
    if (s.statusSkin == nullptr || s.statusSink == nullptr)
        return;
    s.statusSink->SetProgressPosition(s.statusSkin, s.statusProgressName, position);
}

void CompleteProgress() {
    auto& s = State();
    if (s.statusSkin == nullptr || s.statusSink == nullptr)
        return;
    s.statusSink->CompleteProgress(s.statusSkin, s.statusProgressName);
}

// The row is looked up when shown, so the text follows the language table in use at that moment.
void ShowStatusText(int row) {
    auto& s = State();
    if (s.statusSkin == nullptr || s.statusSink == nullptr)
        return;
    s.statusSink->SetCaption(s.statusSkin, s.statusCaptionName, GetLanguageText(row));
}

intptr_t GetApplicationHandle() {
    // Only the address matters: a static object keeps one non-null address for the whole run, and
    // its content is not read.
    static const char anchor = 0;
    return reinterpret_cast<intptr_t>(&anchor);
}

void PostButtonAction(int code, TClassDevice* device) {
    if (device == nullptr)
        return;
    const int count = GetDeviceCount();
    for (int i = 0; i < count; ++i) {
        // The message carries the device's index instead of its pointer. A device that is not in
        // the directory posts nothing.
        if (GetDevice(i) != device)
            continue;
        // The code takes the low 8 bits and the index the bits above: code 5 for device 2 gives
        // 0x205. Codes above 255 lose their upper bits.
        const auto wParam = static_cast<uintptr_t>((code & 0xFF) | (i << 8));
        plat::PostMessage(GetMainFormHandle(), kMsgButtonAction, wParam, GetApplicationHandle());
        return;
    }
}

void SetDebugLogSink(DebugLogSink* sink) {
    auto& s = State();
    // With null stored here, later lines go to the queue again.
    s.logSink = sink;
    if (sink == nullptr)
        return;
    // The queue is moved out and the sink stored before the replay, so a line logged from within
    // AppendLine goes directly to the sink and does not alter the container being walked.
    auto pending = std::move(s.pendingLog);
    // A moved-from deque is valid but its content is unspecified, so it is emptied explicitly.
    s.pendingLog.clear();
    for (const auto& l : pending)
        sink->AppendLine(l.text, l.color);
}

void DebugLog(const QString& line) {
    DebugLog(line, QColor(Qt::black));
}

void StartupMark(const char* phase) {
    if (DebugToStderr())
        std::fprintf(stderr, "[Startup] %s\n", phase);
}

void DebugLog(const QString& line, const QColor& color) {
    auto& s = State();
    if (DebugToStderr()) {
        const QByteArray utf8 = line.toUtf8();
        std::fprintf(stderr, "%s\n", utf8.constData());
    }
    // A line goes to the sink or to the queue, not both, so the replay cannot show it twice.
    if (s.logSink != nullptr) {
        s.logSink->AppendLine(line, color);
        return;
    }
    if (s.pendingLog.size() >= kPendingLogLimit)
        s.pendingLog.pop_front();
    s.pendingLog.push_back({line, color});
}
