#pragma once
// TClassDevice: one supported mouse model for the whole run. It finds its device among
// the HID controller's devices, checks it out, talks to it with synchronous transfers
// that keep the event loop running, forgets it when it is unplugged, and owns the skin
// pages on which its settings are edited. The virtual operations are in slot order.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DevicePageView;
class TSkin;
class QWidget;
namespace core {
struct ColorChoice;
struct MacroRecord;
}  // namespace core
namespace plat {
class HidDevice;
}

// One row of a device's page table: language rows of the tab caption and page caption.
struct PageEntry {
    int32_t tabCaptionRow;
    int32_t pageCaptionRow;
};

class TClassDevice {
public:
    static constexpr int kProfileCount = 5;
    static constexpr int kPageCount = 4;
    static constexpr int kPathLength = 521;  // UTF-16 units including the terminator
    static constexpr uint32_t kMaxCommandPayload = 251;
    static constexpr uint32_t kAnswerTimeoutMs = 5000;
    static constexpr uint32_t kTransferGapMs = 2;

    TClassDevice(int vendorId, int productId);
    TClassDevice(const TClassDevice&) = delete;
    TClassDevice& operator=(const TClassDevice&) = delete;

    uint8_t busy = 0;
    uint8_t firmwareAccepted = 1;
    uint32_t lastEcho = 0;
    int32_t firmwareVersion = -1;
    QString productName;
    uint32_t lastTransferTick = 0;
    uint32_t transfersStarted = 0;  // for the start-up breakdown in the debug output
    uint8_t virtualDevice = 0;
    int32_t connectionCount = 0;
    int32_t transferConnection = 0;
    int32_t vendorId = 0;
    int32_t productId = 0;
    plat::HidDevice* hidDevice = nullptr;
    uint8_t connectedOnce = 0;
    uint8_t settingsLoaded = 0;
    int32_t activeProfile = 0;
    int32_t appliedProfile = 0;
    int32_t shownProfile = 0;
    // Set by a refused import: the language row of the message for the user (0 for a
    // file that is simply not a profile, which is refused without one).
    int32_t importRefusalRow = 0;
    char16_t linkedPaths[kProfileCount][kPathLength] = {};
    TSkin* pages[kPageCount] = {};
    int32_t currentPage = 0;
    int32_t requestedPage = -1;
    QString firmwarePath;
    QStringList* firmwareLines = nullptr;
    int32_t firmwareFileVersion = -1;
    uint8_t updateAvailable = 0;
    uint8_t updateSkipped = 1;
    uint8_t* firmwareData = nullptr;  // not owned
    uint32_t firmwareDataLength = 0;
    uint8_t firmwareDataStale = 0;

    // Slots 0..56.
    virtual void ClearDeviceValues();
    virtual bool ReadDeviceSettings();
    virtual bool HandleInputReport(uint8_t reportId, const uint8_t* data, uint16_t length);
    virtual void ResetFirmwareInfo();
    virtual uint8_t LoaderUnlockReportId();
    virtual uint8_t LoaderReportId();
    virtual uint8_t TickReportId();
    virtual uint8_t OutputReportId() = 0;
    virtual ~TClassDevice();
    virtual bool MatchDevice(plat::HidDevice* device);
    virtual int MapProfileIndex(int profile);
    virtual void ProfileShown(int profile);
    virtual int MapPageIndex(int page);
    virtual void PageShown(int page);
    virtual void WindowShown();
    virtual void DiscardChanges(bool closing);
    virtual void ApplySettings(bool adoptShown);
    virtual void ResetShownProfile();
    virtual bool IsForeignProfileFile(const QString& path);
    virtual bool TransferProfile(bool import, int profile, const QString& path);
    virtual core::MacroRecord* GetButtonRecord(int key, int profile);
    virtual char16_t* GetLaunchPath(int key, uint8_t* outKey, int profile);
    virtual char16_t* GetSendText(int key, uint8_t* outKey, int profile);
    virtual char16_t* GetProfileName(int profile, char16_t** outLinkedPath);
    // The names and linked programs go to where the profiles are kept, by themselves:
    // the other edits of a profile wait for "Apply". Nothing goes to the mouse.
    virtual void SaveProfileNames() {}
    virtual int GetPageTable(const PageEntry** out);
    virtual int FindLinkedProfile(int profile, const char16_t* path);
    virtual int CreatePages(const QString& skinFolder, QWidget* owner, int left, int top);
    virtual void FreePages();
    virtual void ClosePagePopups();
    virtual void SetPagesFont(const QString& fontName, int charset);
    virtual void ApplyLanguage();
    virtual void WindowMoved();
    virtual void SendLightSyncData(const uint8_t* settings, int mode, uint8_t arg);
    virtual void PreviewColor(core::ColorChoice* choice);
    virtual bool SupportsLightSync();
    virtual bool HasMouseFunctions();
    virtual bool HasDpiFunctions();
    virtual bool HasReportRateFunctions();
    virtual bool HasShiftFunction();
    virtual QString FirmwareFileDescription();
    virtual bool MatchesRawInputDevice(uint16_t vid, uint16_t pid);
    virtual bool WantsRawInput();
    virtual uint8_t ButtonEventCode();
    virtual uint8_t BatteryEventCode();
    virtual void DeleteOwnFiles() = 0;
    // The names of the files the device keeps in the config folder (outside the slot table).
    virtual std::vector<std::string> OwnFileNames() { return {}; }
    virtual QString DeviceImageFile() = 0;
    virtual void GetDisplayName(QString& out) = 0;
    // What the main window names the device where GetDisplayName is blank: the product
    // for the captions, the model for the selector (outside the slot table).
    virtual QString ProductTitle() { return QString(); }
    virtual QString ModelTitle() { return QString(); }
    virtual int LightSyncMask() = 0;
    virtual uint16_t MinFirmwareVersion() = 0;
    virtual uint16_t MaxFirmwareVersion() = 0;
    virtual QString ProfileFileExtension() = 0;
    virtual QString ProfileFileDescription() = 0;
    virtual bool SupportsFirmwareUpdate() = 0;
    virtual int LoaderKind() = 0;
    virtual QString FirmwareFilePattern() = 0;
    virtual QString LoaderIdText() = 0;
    virtual bool ParseFirmwareFileName(const QString& fileName, int* version, int* checksum) = 0;

    // Transport. All on the UI thread; every wait keeps the event loop running.
    bool SendCommand(uint8_t command, uint16_t value, const uint8_t* payload, uint32_t length);
    bool GetFeatureReport(uint8_t reportId, uint8_t* data, uint16_t length);
    bool SetFeatureReport(uint8_t reportId, const uint8_t* data, uint16_t length);
    bool WaitTransferGap();
    void MarkTransfer();
    // True while one of the transfers above runs (and so while its waits run the event
    // loop): timers that would send something then must wait for it to end.
    bool InTransfer() const { return transferDepth_ > 0; }

    bool IsVirtual() const;
    void SetVirtual(bool on);
    bool IsConnected() const;
    bool IsAvailable(bool requireLoaded) const;

    // 1 present, 0 no change, -1 lost, -100 found (or virtual) but not started.
    int PollConnection();
    void ResetState();
    // Offers an input report of source to this object; true when the class took it.
    bool DeliverInputReport(plat::HidDevice* source, uint8_t reportId, const uint8_t* data,
                            uint16_t length);
    bool SendTickReport();

    int ShowProfile(int profile);
    void ActivatePage(int page);
    const PageEntry* GetPageEntry(int i);
    int GetPageTabRow(int i);
    int GetPageCaptionRow(int i);

    // What draws the page skins (device/device_page_view.h); null for a device without pages.
    DevicePageView* PageView() const { return pageView_.get(); }

protected:
    void SetPageView(std::unique_ptr<DevicePageView> view);

private:
    struct TransferScope {
        explicit TransferScope(int& depth) : depth_(depth) { ++depth_; }
        ~TransferScope() { --depth_; }
        TransferScope(const TransferScope&) = delete;
        TransferScope& operator=(const TransferScope&) = delete;
        int& depth_;
    };
    int transferDepth_ = 0;
    bool TransferGuard();
    std::unique_ptr<DevicePageView> pageView_;
};

// The display name, or where that is blank the product title (captions) or the model
// title (device selector), so the window never shows an empty name box.
QString DeviceCaptionName(TClassDevice* device);
QString DeviceSelectorName(TClassDevice* device);
