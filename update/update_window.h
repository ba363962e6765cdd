#pragma once
// The update window: knows which devices have a firmware update pending (their mouse
// runs firmware older than the image stored for them, or firmware outside the accepted
// range), lists them to be ticked, runs the updates one after another on its progress
// page, and updates the current device from a file of the user's choice.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QEventLoop;
class StatusSink;
class QLineEdit;
class QTimer;
class TClassDevice;
class TSkin;
class TSkinButton;
class TSkinSurface;

// "<display name>(<firmware file description>, V: <stored image version>)"
QString DeviceUpdateLine(TClassDevice& device);

class TFormUpdate : public QWidget {
public:
    static constexpr int kRows = 10;

    explicit TFormUpdate(QWidget* parent = nullptr);
    ~TFormUpdate() override;

    // Marks the devices with a pending update and reports their number; false (and no
    // change) while an update run is in progress.
    bool RefreshPendingUpdates();
    // Shows the window modally; 2 (cancel) when a page cannot be loaded.
    int OpenUpdateWindow(bool automatic, bool fromUpdateButton);
    // A line break and the update line of every device with a pending update.
    QString GetPendingUpdateText() const;
    bool IsProgramUpdateAvailable() const { return false; }
    bool IsUpdateWindowVisible() const { return isVisible(); }

    // The main window's SetUpdateAvailable.
    std::function<void(int count)> OnUpdateCount;

    TSkin* ListPage = nullptr;
    TSkin* ProgressPage = nullptr;
    TSkinSurface* Image1 = nullptr;
    TSkinSurface* Image2 = nullptr;
    QLineEdit* EditLocalFirmwareName = nullptr;
    QTimer* TimerInternalFwUpdateStart = nullptr;
    bool FromUpdateButton = false;
    bool LocalMode = false;
    bool ProgressShowing = false;
    bool Updating = false;
    int RowDevice[kRows] = {};

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowPage(TSkin* page, bool download);
    void RefreshButtons();
    void PageClick(TSkin* page, TSkinButton* control);
    void UpdateRun(bool download);
    void InternalFwUpdateStart();
    void BrowseLocalFile();
    void Finish(int result);
    void FreePages();

    QPointer<QEventLoop> loop_;
    int result_ = 2;
    // Draws the loader's status on the status target while this window exists.
    std::unique_ptr<StatusSink> statusSink_;
};
