#pragma once
// TClassDeviceK8: the K8 mouse family. The PC keeps five complete profiles; the mouse
// holds the image of one (settings block at 0x0000, key area at 0xE000). A mirror of
// what was last read from or written to the mouse decides which blocks a write sends;
// lighting and DPI-stage edits are previewed with a feature report that is not stored.
#include <QTimer>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/k8_profile.h"
#include "device/device_base.h"

class K8PageView;

namespace core {
class MacroStore;
}
namespace plat {
class PointerSettings;
}

// The mouse's settings block and key area as last read or written, one per device object.
struct K8DeviceMirror {
    std::array<uint8_t, core::SettingsBlock::kSize> settings{};
    std::array<uint8_t, core::kKeyAreaSize> keyArea{};
};

class TClassDeviceK8 : public TClassDevice {
public:
    // Services handed in by whoever builds the device registry; either may be null (the
    // pointer settings are then left alone, macros read from the mouse are not adopted).
    explicit TClassDeviceK8(plat::PointerSettings* pointerSettings = nullptr,
                            core::MacroStore* macroStore = nullptr);
    ~TClassDeviceK8() override;

    // The single instance, for the page handlers and timers; null when none exists.
    static TClassDeviceK8* Instance();
    void SetPointerSettings(plat::PointerSettings* settings) { pointerSettings_ = settings; }
    void SetMacroStore(core::MacroStore* store) { macroStore_ = store; }
    K8DeviceMirror& DeviceMirror() { return mirror_; }
    const K8DeviceMirror& DeviceMirror() const { return mirror_; }
    core::MacroStore* GetMacroStore() const { return macroStore_; }

    // Slots of TClassDevice.
    bool ReadDeviceSettings() override;
    bool HandleInputReport(uint8_t reportId, const uint8_t* data, uint16_t length) override;
    void ResetFirmwareInfo() override;
    uint8_t LoaderUnlockReportId() override { return 6; }
    uint8_t LoaderReportId() override { return 5; }
    uint8_t OutputReportId() override { return 4; }
    bool MatchDevice(plat::HidDevice* device) override;
    void ProfileShown(int profile) override;
    void WindowShown() override;
    void DiscardChanges(bool closing) override;
    void ApplySettings(bool adoptShown) override;
    void ResetShownProfile() override;
    bool IsForeignProfileFile(const QString& path) override;
    bool TransferProfile(bool import, int profile, const QString& path) override;
    core::MacroRecord* GetButtonRecord(int key, int profile) override;
    char16_t* GetLaunchPath(int key, uint8_t* outKey, int profile) override;
    char16_t* GetSendText(int key, uint8_t* outKey, int profile) override;
    char16_t* GetProfileName(int profile, char16_t** outLinkedPath) override;
    void SaveProfileNames() override;
    int FindLinkedProfile(int profile, const char16_t* path) override;
    bool SupportsLightSync() override { return false; }
    bool HasShiftFunction() override { return false; }
    QString FirmwareFileDescription() override { return QStringLiteral("K8 F/W file"); }
    bool WantsRawInput() override { return true; }
    uint8_t ButtonEventCode() override { return 17; }
    uint8_t BatteryEventCode() override { return 31; }
    void DeleteOwnFiles() override;
    std::vector<std::string> OwnFileNames() override;
    QString DeviceImageFile() override { return QStringLiteral("K8\\Device_Image.bmp"); }
    void GetDisplayName(QString& out) override { out = QStringLiteral(" "); }
    QString ProductTitle() override { return QStringLiteral("Harrow 800"); }
    QString ModelTitle() override { return QStringLiteral("K8"); }
    int LightSyncMask() override { return 2; }
    uint16_t MinFirmwareVersion() override { return 0; }
    uint16_t MaxFirmwareVersion() override { return 153; }
    QString ProfileFileExtension() override { return QStringLiteral(".K8"); }
    QString ProfileFileDescription() override { return QStringLiteral("K8 Profile"); }
    bool SupportsFirmwareUpdate() override { return true; }
    int LoaderKind() override { return 5; }
    QString FirmwareFilePattern() override { return QStringLiteral("CB4L17-004-APP-ENC-V??.bin"); }
    QString LoaderIdText() override { return QStringLiteral("HARROW800-K8-LDR1"); }
    bool ParseFirmwareFileName(const QString& fileName, int* version, int* checksum) override;

    // Protocol.
    bool FeatureRequest(uint8_t reportId, const uint8_t* data, uint16_t length, int polls);
    bool ReadMemory(uint16_t address, uint8_t* out, uint16_t length);
    bool WriteMemory(uint16_t address, uint16_t length, const uint8_t* data);
    bool AdoptDeviceData();
    // False when the mouse did not take every block (the files are saved either way).
    bool WriteDevice(bool makeActive, bool force);
    // Whether the last WriteDevice reached the mouse.
    bool LastWriteOk() const { return lastWriteOk_; }
    void SendPreview(bool ending, bool exiting, bool deferred);
    void ApplyPointerSettings(int profile);

    // Profiles: index -1 means all five, 0..4 one, anything else none.
    void LoadProfiles(int index);
    void SaveProfiles(int index);
    void DefaultProfile(int index);
    void SetActiveProfile(int profile);
    // Told when SetActiveProfile makes another profile the active one.
    std::function<void(int profile)> OnActiveProfileChanged;
    std::filesystem::path ProfileFilePath(int n) const;
    std::filesystem::path ConfigIniPath() const;
    core::ProfileImage& Profile(int n) { return (*profiles_)[static_cast<std::size_t>(n)]; }

    QTimer* PreviewTimer() { return &previewTimer_; }
    QTimer* LedTimer() { return &ledTimer_; }

    // Page refreshes; the setting pages fill them in. Until then they only count, so
    // tests can tell whether the display was asked to follow a change.
    void RefreshPages();
    void RefreshPerformancePage();
    void RefreshDpiPage();
    void RefreshBacklightPage(bool setPicker);
    void RefreshLedPreview();
    int pageRefreshCount = 0;

    // The four setting pages (device/k8_page_view.h).
    int GetPageTable(const PageEntry** out) override;
    int CreatePages(const QString& skinFolder, QWidget* owner, int left, int top) override;
    void ApplyLanguage() override;
    int MapPageIndex(int page) override;
    void PageShown(int page) override;
    void LedTimerTick();
    // Builds the pages of a K8 device object. The application and the page tests install
    // K8Pages (InstallK8Pages in device/pages/); without a factory the device has no pages.
    using PageViewFactory = std::function<std::unique_ptr<K8PageView>(TClassDeviceK8&)>;
    static void SetPageViewFactory(PageViewFactory factory);
    // The pages, made on first use; null without a factory.
    K8PageView* Pages();

private:
    int ReadActiveProfileSetting();
    void WriteActiveProfileSetting();
    static int ProfileArg(int profile, int shown);

    std::unique_ptr<std::array<core::ProfileImage, core::kK8ProfileCount>> profiles_;
    // Profiles read from their file, reset or imported since start. Only these are saved:
    // the defaults the others hold until their first load must not replace the user's files.
    std::array<bool, core::kK8ProfileCount> profileLoaded_{};
    plat::PointerSettings* pointerSettings_ = nullptr;
    core::MacroStore* macroStore_ = nullptr;
    K8DeviceMirror mirror_;
    QTimer previewTimer_;
    QTimer ledTimer_;
    K8PageView* pageUi_ = nullptr;  // the page view, owned by TClassDevice
    bool lastWriteOk_ = true;
};
