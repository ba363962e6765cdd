/*
 * Shows a modal window that lists devices with pending firmware and updates them, or updates the
 * current device alone. OpenUpdateWindow builds both skin pages, picks the first to show and
 * blocks in a local event loop; clicks reach PageClick, the timer reaches InternalFwUpdateStart,
 * and both can lead to UpdateDeviceFirmware. The choice of devices lives in their own
 * updateAvailable and updateSkipped fields, with RowDevice tying list rows to them. Updating is up
 * while updates run, because events still arrive then: it blocks closing, browsing and
 * RefreshPendingUpdates, so it must be lowered before the marks are refreshed.
 */
#include "update/update_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include "controls/host_controls.h"
#include "controls/modal_runner.h"
#include "core/language_rows.h"
#include "core/ui_text.h"
#include "device/device_base.h"
#include "device/firmware_loader.h"
#include "host/host_services.h"
#include "host/shell_hook.h"
#include "platform/ui/event_pump.h"
#include "skin/skin.h"
#include "skin/skin_button.h"
#include "skin/skin_surface.h"
#include "update/update_device_firmware.h"

namespace {

using core::kRowCancel;
using core::kRowClose;
using core::kRowDownload;
using core::kRowDownloadTitle;
using core::kRowPath;
using core::kRowUpdate;
using core::kRowUpdateButton;
using core::kRowUpdateHint;
constexpr TColorRef kWhite = 0xFFFFFF;
constexpr TColorRef kRed = 0x0000FF;

// These strings both address controls on the skin pages and are compared with a clicked control's
// Name, so they must match the skin's spelling exactly.
const QString kBrowse = QStringLiteral("Borwse");
const QString kClose = QStringLiteral("Close");
const QString kExit = QStringLiteral("Exit");

// Row names count from 1 and array rows from 0: row 0 is "DeviceSel1". PageClick reverses this.
QString RowName(int i) {
    return QStringLiteral("DeviceSel%1").arg(i + 1);
}

void Buttons(TSkin* page, const QString& name, int row) {
    SetCaptionFourColors(page, name, GetLanguageText(row), 0, 11, 0x808080, 0xC0C0C0, 0xFFFFFF,
                         0x4B4B4B, fsBold, false, false, false, SkinRect{});
}

void Label(TSkin* page, const QString& name, const QString& text, int align, int size,
           bool wordWrap = false) {
    SetCaptionUniform(page, name, text, align, size, kWhite, fsBold, true, wordWrap, true,
                      SkinRect{});
}

// Draws the loader's status texts and progress on whatever page is the status target.
class SkinStatusSink final : public StatusSink {
public:
    // The leading :: is needed: without it the call would find this member, whose parameters
    // match, and recurse without end.
    void SetCaption(TSkin* skin, const QString& control, const QString& text) override {
        ::SetCaption(skin, control, text);
        Flush(skin, false);
    }
    void SetProgressRange(TSkin* skin, const QString& control, int min, int max,
                          int position) override {
        SetBarRange(skin, control, min, max, position);
        Flush(skin, false);
    }
    void SetProgressPosition(TSkin* skin, const QString& control, int position) override {
        SetBarPosition(skin, control, position);
        Flush(skin, false);
    }
    // The end position is the control's own BarMax, so it fits whatever range was set last; a
    // missing control leaves the bar alone.
    void CompleteProgress(TSkin* skin, const QString& control) override {
        if (TSkinButton* c = FindControl(skin, control))
            SetBarPosition(skin, control, c->BarMax);
        Flush(skin, false);
    }
};

}  // namespace

QString DeviceUpdateLine(TClassDevice& d) {
    QString name;
    d.GetDisplayName(name);
    return name + QStringLiteral("(%1, V: %2)")
                      .arg(d.FirmwareFileDescription(),
                           QString::fromStdU16String(
                               core::FormatVersion(static_cast<uint16_t>(d.firmwareFileVersion))));
}

TFormUpdate::TFormUpdate(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("TFormUpdate"));
    setWindowTitle(QStringLiteral("TFormUpdate"));
    Image1 = new TSkinSurface(this);
    Image2 = new TSkinSurface(this);
    Image1->hide();
    Image2->hide();
    EditLocalFirmwareName = new QLineEdit(this);
    EditLocalFirmwareName->setObjectName(QStringLiteral("EditLocalFirmwareName"));
    EditLocalFirmwareName->setReadOnly(true);
    EditLocalFirmwareName->setFrame(false);
    EditLocalFirmwareName->setContextMenuPolicy(Qt::NoContextMenu);
    EditLocalFirmwareName->hide();
    TimerInternalFwUpdateStart = new QTimer(this);
    TimerInternalFwUpdateStart->setInterval(100);
    QObject::connect(TimerInternalFwUpdateStart, &QTimer::timeout, this,
                     [this] { InternalFwUpdateStart(); });
    // Device numbers in RowDevice start at 1, so -1 marks an unused row.
    for (int& r : RowDevice)
        r = -1;
    statusSink_ = std::make_unique<SkinStatusSink>();
    // The window keeps ownership of the sink, so the destructor has to unregister the pointer
    // before the sink is destroyed.
    SetStatusSink(statusSink_.get());
    hide();
}

TFormUpdate::~TFormUpdate() {
    FreePages();
    if (GetStatusSink() == statusSink_.get())
        SetStatusSink(nullptr);
}

bool TFormUpdate::RefreshPendingUpdates() {
    if (Updating)
        return false;
    int count = 0;
    for (int i = 0; i < GetDeviceCount(); ++i) {
        TClassDevice* d = GetDevice(i);
        if (d == nullptr)
            continue;
        // Only an image the program holds can be offered; it ships none of its own.
        if (d->updateAvailable == 0 && d->IsConnected() && d->SupportsFirmwareUpdate() &&
            (d->firmwareAccepted == 0 || d->firmwareVersion < d->firmwareFileVersion) &&
            !StoredFirmwareFile(*d).isEmpty()) {
            d->updateAvailable = 1;
        }
        count += d->updateAvailable ? 1 : 0;
    }
    if (OnUpdateCount)
        OnUpdateCount(count);
    return true;
}

QString TFormUpdate::GetPendingUpdateText() const {
    QString text;
    for (int i = 0; i < GetDeviceCount(); ++i) {
        TClassDevice* d = GetDevice(i);
        if (d != nullptr && d->updateAvailable)
            text += QLatin1Char('\n') + DeviceUpdateLine(*d);
    }
    return text;
}

void TFormUpdate::FreePages() {
    HideChildControls(this);
    for (TSkin** page : {&ListPage, &ProgressPage}) {
        if (*page != nullptr) {
            // The member is cleared first, so code that runs during the destruction finds no page
            // instead of a half-destroyed one.
            TSkin* p = *page;
            *page = nullptr;
            DestroySkinPage(p);
        }
    }
    Image1->hide();
    Image2->hide();
}

int TFormUpdate::OpenUpdateWindow(bool automatic, bool fromUpdateButton) {
    // A live loop means the window is already open; a second call returns without touching the
    // pages or flags of the first.
    if (loop_)
        return 2;
    FromUpdateButton = fromUpdateButton;
    TimerInternalFwUpdateStart->stop();
    // The dialog flag and the shell hook are put back at the end of this method, which is reached
    // even when a page fails to load.
    SetDialogOpen(true);
    setProperty("tag", automatic ? 1 : 0);
    HideChildControls(this);
    // No automatic profile switch while the window may be updating the mouse.
    SetShellHook(false, false);
    ProgressShowing = false;
    result_ = 2;
    setFont(QFont(GetMainFontName()));

    FreePages();
    const auto click = [this](TSkin* page, TSkinButton* control) { PageClick(page, control); };
    ListPage = CreateSkinPage(GetSkinPath(), QStringLiteral("skin_update_hint.ini"), this, Image1,
                              click, 0, 0, 0, 0);
    ProgressPage = CreateSkinPage(GetSkinPath(), QStringLiteral("skin_update_exe.ini"), this,
                                  Image2, click, 0, 0, 0, 0);
    if (ListPage != nullptr && ProgressPage != nullptr) {
        bool anyMarked = false;
        for (int i = 0; i < GetDeviceCount(); ++i)
            anyMarked = anyMarked || (GetDevice(i) && GetDevice(i)->updateAvailable);
        // LocalMode opens on the progress page and works on the current device. With one device
        // marked, an automatic call gives the list, while a call from the update button that is
        // not automatic gives local mode, as does any call with nothing marked.
        LocalMode = (fromUpdateButton && !automatic) || !anyMarked;

        PlaceModalPage(ListPage);

        Label(ListPage, QStringLiteral("Caption Title"), GetLanguageText(kRowUpdate), 0, 16);
        Buttons(ListPage, QStringLiteral("Cancel"), kRowCancel);
        Buttons(ListPage, QStringLiteral("Update"), kRowUpdateButton);
        Buttons(ListPage, QStringLiteral("Download"), kRowDownload);
        QString rows[kRows];
        for (int i = 0; i < kRows; ++i)
            rows[i] = RowName(i);
        SetControlsVisible(ListPage, rows, kRows, false);
        MakeCheckBoxes(ListPage, rows, kRows, -1);
        for (int i = 0; i < kRows; ++i) {
            SetPaintWhenHidden(ListPage, rows[i], true);
            SetCaptionFourColors(ListPage, rows[i], QString(), -1, 12, 0xC0C0C0, 0xFFFFFF, 0xFFFFFF,
                                 0x4B4B4B, fsBold, false, false, true, SkinRect{});
            RowDevice[i] = -1;
        }
        int row = 0;
        // Unmarked devices take no row. With devices 0 and 2 marked, RowDevice becomes 1, 3 and
        // then -1; listing stops after kRows devices.
        for (int i = 0; i < GetDeviceCount() && row < kRows; ++i) {
            TClassDevice* d = GetDevice(i);
            if (d == nullptr || !d->updateAvailable)
                continue;
            SetCaption(ListPage, rows[row], DeviceUpdateLine(*d));
            SetHint(ListPage, rows[row], QString(), true, false);
            SetControlVisible(ListPage, rows[row], true);
            // The tick reflects updateSkipped on the device, so a choice made in an earlier
            // opening is shown again.
            SetChecked(ListPage, rows[row], d->updateSkipped == 0);
            RowDevice[row] = i + 1;
            ++row;
        }
        RefreshButtons();
        Repaint(ListPage, QString(), true);

        Label(ProgressPage, QStringLiteral("Caption Title"), QString(), 0, 16);
        Label(ProgressPage, QStringLiteral("Caption Path"), GetLanguageText(kRowPath), -1, 10);
        Buttons(ProgressPage, kClose, kRowClose);
        SetCaptionUniform(ProgressPage, QStringLiteral("local file name"), QString(), -1, 9, kWhite,
                          fsBold, false, false, false, SkinRect{});
        SetCaptionUniform(ProgressPage, QStringLiteral("ProgressBar"), QString(), 0, 8, kWhite, 0,
                          false, false, false, SkinRect{});
        MakeProgressBar(ProgressPage, QStringLiteral("ProgressBar"), 0, 100, 0, 100, true, false);
        SetControlEnabled(ProgressPage, QStringLiteral("ProgressBar"), false);
        Label(ProgressPage, QStringLiteral("Caption State"), QString(), -1, 12, true);
        Label(ProgressPage, QStringLiteral("Caption Download FileName"), QString(), 0, 10);
        SetCaptionUniform(ProgressPage, QStringLiteral("Caption Hint"),
                          GetLanguageText(kRowUpdateHint), 0, 18, kRed, fsBold, true, true, true,
                          SkinRect{});
        SetPaintWhenHidden(ProgressPage, QStringLiteral("Caption Hint"), true);
        Repaint(ProgressPage, QString(), true);

        ShowPage(LocalMode ? ProgressPage : ListPage, false);
        // The timer cannot fire until the modal loop below handles events, so the update does not
        // start before the window is running.
        if (FromUpdateButton)
            TimerInternalFwUpdateStart->start();
        RunModalWindow(this, nullptr, loop_, [this] {
            DebugLog(QStringLiteral("[Update] shown at %1,%2").arg(x()).arg(y()));
        });
        // The window may be closed before a tick has found a device to update, with the timer
        // still active.
        TimerInternalFwUpdateStart->stop();
    }
    FreePages();
    SetShellHook(true, false);
    SetDialogOpen(false);
    return result_;
}

void TFormUpdate::ShowPage(TSkin* page, bool download) {
    HideChildControls(this);
    ProgressShowing = page == ProgressPage;
    if (ProgressShowing) {
        SetCaption(page, QStringLiteral("Caption Title"),
                   GetLanguageText(download && !LocalMode ? kRowDownloadTitle : kRowUpdate));
        SetCaption(page, QStringLiteral("Caption Download FileName"), QString());
        // In local mode the user may leave at once; in a run from the list these two stay disabled
        // until UpdateRun has finished. Browsing is off when the window came from the update
        // button, since the timer then starts the stored image.
        SetControlEnabled(page, kClose, LocalMode);
        SetControlEnabled(page, kExit, LocalMode);
        SetControlEnabled(page, kBrowse, LocalMode && !FromUpdateButton);
    }
    (page == ListPage ? Image2 : Image1)->hide();
    (page == ListPage ? Image1 : Image2)->show();
    BringToFront(page);
    if (ProgressShowing) {
        SetControlVisible(page, QStringLiteral("Caption Hint"), true);
        SetCaptionColor(page, QStringLiteral("Caption Hint"), kRed, true);
        // Drops the name left by an earlier opening, since the edit outlives the pages.
        EditLocalFirmwareName->clear();
        PlaceControlOnSkin(page, QStringLiteral("local file name"), EditLocalFirmwareName, kNoColor,
                           kNoColor, false);
    }
}

void TFormUpdate::RefreshButtons() {
    bool any = false;
    for (int i = 0; i < kRows; ++i) {
        TClassDevice* d = RowDevice[i] > 0 ? GetDevice(RowDevice[i] - 1) : nullptr;
        any = any || (d && d->updateAvailable && !d->updateSkipped);
    }
    SetControlEnabled(ListPage, QStringLiteral("Update"), any);
    // Nothing is ever fetched from the network.
    SetControlEnabled(ListPage, QStringLiteral("Download"), false);
}

void TFormUpdate::PageClick(TSkin* page, TSkinButton* control) {
    if (control == nullptr)
        return;
    const QString& name = control->Name;
    if (page == ListPage && name.startsWith(QLatin1String("DeviceSel"))) {
        // "DeviceSel" is 9 characters long, so "DeviceSel3" yields 3 and row 2. A suffix that is
        // not a number converts to 0, giving row -1, which the range test rejects.
        const int row = name.mid(9).toInt() - 1;
        if (row >= 0 && row < kRows && RowDevice[row] > 0) {
            // Ticked means not skipped; the choice is stored on the device, where RefreshButtons
            // and UpdateRun read it.
            if (TClassDevice* d = GetDevice(RowDevice[row] - 1))
                d->updateSkipped = IsChecked(ListPage, name) ? 0 : 1;
        }
        RefreshButtons();
    } else if (page == ListPage && name == QLatin1String("Update")) {
        bool any = false;
        for (int i = 0; i < GetDeviceCount(); ++i) {
            TClassDevice* d = GetDevice(i);
            any = any || (d && d->updateAvailable && !d->updateSkipped);
        }
        if (any)
            UpdateRun(false);
    } else if (page == ProgressPage && name == kBrowse) {
        if (!Updating && IsControlEnabled(ProgressPage, kBrowse))
            BrowseLocalFile();
    } else if (name == QLatin1String("Cancel") || name == kExit || name == kClose) {
        // Ending the loop during an update would free the progress page that the loader still
        // draws on.
        if (!Updating)
            Finish(2);
    }
}

void TFormUpdate::BrowseLocalFile() {
    TClassDevice* d = GetCurrentDevice();
    if (d == nullptr || !d->SupportsFirmwareUpdate())
        return;
    const bool browse = IsControlEnabled(ProgressPage, kBrowse);
    SetControlEnabled(ProgressPage, kClose, false);
    SetControlEnabled(ProgressPage, kExit, false);
    SetControlEnabled(ProgressPage, kBrowse, false);
    Updating = true;
    // With the stored image off, UpdateDeviceFirmware opens the file chooser and asks for
    // confirmation even though askFirst is false.
    UpdateDeviceFirmware(d, EditLocalFirmwareName, ProgressPage, false, false,
                         QStringLiteral("ProgressBar"), QStringLiteral("Caption State"));
    Updating = false;
    // The file dialog and the question took the focus; clicks need it back here.
    activateWindow();
    RefreshPendingUpdates();
    // The pointer is read again because events ran during the update; with the page gone there are
    // no buttons to restore.
    if (ProgressPage == nullptr)
        return;
    SetControlEnabled(ProgressPage, kClose, true);
    SetControlEnabled(ProgressPage, kExit, true);
    SetControlEnabled(ProgressPage, kBrowse, browse);
}

void TFormUpdate::UpdateRun(bool download) {
    ShowPage(ProgressPage, download);
    const QString state = QStringLiteral("Caption State");
    const QString bar = QStringLiteral("ProgressBar");
    SetStatusTarget(ProgressPage, state, bar);
    // Must come before Updating is set, because it returns at once while the flag is up. The call
    // after the loop waits for the flag to drop for the same reason.
    RefreshPendingUpdates();
    Updating = true;
    for (int i = 0; i < GetDeviceCount() && ProgressPage != nullptr; ++i) {
        TClassDevice* d = GetDevice(i);
        if (d == nullptr || !d->updateAvailable || d->updateSkipped || d->firmwarePath.isEmpty())
            continue;
        SetCaption(ProgressPage, QStringLiteral("Caption Download FileName"), DeviceUpdateLine(*d));
        // No file dialog and no question here, as the ticks already gave the user's answer. The
        // result is not looked at, so a file that fails its checks does not stop the remaining
        // devices.
        UpdateDeviceFirmware(d, EditLocalFirmwareName, ProgressPage, false, true, bar, state);
        if (d->firmwareLines != nullptr)
            d->firmwareLines->clear();
        // UpdateDeviceFirmware clears the status target once its loader has run, so it is set
        // again for whatever follows.
        SetStatusTarget(ProgressPage, state, bar);
    }
    Updating = false;
    RefreshPendingUpdates();
    if (ProgressPage != nullptr) {
        SetControlEnabled(ProgressPage, kClose, true);
        SetControlEnabled(ProgressPage, kExit, true);
    }
    ClearStatusTarget();
}

void TFormUpdate::InternalFwUpdateStart() {
    // A tick that arrives once the timer is stopped, or with no page to draw on, is dropped.
    if (!TimerInternalFwUpdateStart->isActive() || plat::IsTerminating() ||
        ProgressPage == nullptr) {
        return;
    }
    TClassDevice* d = GetCurrentDevice();
    // The timer is still running here, so the search for a current device is repeated every 100
    // ms.
    if (d == nullptr)
        return;
    // Stopped before anything that runs events, so later ticks cannot start the update a second
    // time.
    TimerInternalFwUpdateStart->stop();
    // Remembers the state so that the restore below does not enable browsing where ShowPage had it
    // off.
    const bool browse = IsControlEnabled(ProgressPage, kBrowse);
    SetControlEnabled(ProgressPage, kClose, false);
    SetControlEnabled(ProgressPage, kExit, false);
    SetControlEnabled(ProgressPage, kBrowse, false);
    QString name;
    d->GetDisplayName(name);
    SetCaption(ProgressPage, QStringLiteral("Caption Download FileName"),
               name + QStringLiteral("(V: %1)").arg(QString::fromStdU16String(
                          core::FormatVersion(static_cast<uint16_t>(d->firmwareFileVersion)))));
    Updating = true;
    const int r =
        UpdateDeviceFirmware(d, EditLocalFirmwareName, ProgressPage, true, true,
                             QStringLiteral("ProgressBar"), QStringLiteral("Caption State"));
    Updating = false;
    // The file dialog and the question took the focus; clicks need it back here.
    activateWindow();
    RefreshPendingUpdates();
    if (ProgressPage == nullptr)
        return;
    SetControlEnabled(ProgressPage, kClose, true);
    SetControlEnabled(ProgressPage, kExit, true);
    SetControlEnabled(ProgressPage, kBrowse, browse);
    // After an update that ran, the window stays open with its buttons restored; no file, a bad
    // file or a refusal closes it.
    if (r != 0)
        Finish(2);
}

// Only ends the loop; OpenUpdateWindow then resumes after RunModalWindow, frees the pages and
// returns result_.
void TFormUpdate::Finish(int result) {
    result_ = result;
    if (loop_)
        loop_->quit();
}

void TFormUpdate::closeEvent(QCloseEvent* event) {
    // The desktop's close counts as "Cancel", but never while the loader runs; a window
    // that does not run is closed.
    if (!loop_) {
        QWidget::closeEvent(event);
        return;
    }
    // Accepting the event would let Qt hide the window at once, with the modal loop still running.
    event->ignore();
    if (!Updating)
        Finish(2);
}
