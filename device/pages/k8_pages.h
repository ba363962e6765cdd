#pragma once
// The four setting pages of the K8 mouse (performance, DPI, backlight, assignment): how
// each control is set up, how a click changes the shown profile, how the pages are
// redrawn from it, and which edits are previewed on the mouse. Nothing here writes the
// mouse's memory; that happens on Apply.
#include <QMenu>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/key_codes.h"
#include "device/k8_page_table.h"
#include "device/k8_page_view.h"
#include "skin/skin_types.h"

class QWidget;
class TCenterEdit;
class TClassDeviceK8;
class TSkin;
class TSkinButton;
struct TColorPicker;

namespace core {
struct ProfileImage;
struct SettingsBlock;
struct PointerSettings;
}  // namespace core

inline constexpr int kK8LedCount = 10;
inline constexpr int kK8ButtonCount = 8;
inline constexpr uint8_t kLeftClickActionId = 13;

// Report-rate positions 0..3: code and the caption control that shows it.
uint8_t ReportRateCodeAt(int position);
int ReportRatePosition(uint8_t code);
extern const std::array<const char*, 4> kReportRateCaptions;

// Pointer settings to track-bar positions and back.
int ClickTrackPosition(int doubleClickTime);
int DoubleClickTimeAt(int position);
int CursorSpeedPosition(int cursorSpeed);
int CursorSpeedAt(int position);

// Order number shown beside buttons 1..8.
int ButtonOrderNumber(int button);

class K8Pages final : public K8PageView {
public:
    explicit K8Pages(TClassDeviceK8& device);
    ~K8Pages() override;
    K8Pages(const K8Pages&) = delete;
    K8Pages& operator=(const K8Pages&) = delete;

    int CreatePages(const QString& skinFolder, QWidget* owner, int left, int top) override;
    void FreePages() override;
    void ClosePagePopups() override;
    void SetPagesFont(const QString& fontName, int charset) override;
    void BringToFront(int page) override;
    void ApplyLanguage() override;
    // The texts of page k in the current language.
    void WritePageTexts(int k);
    int MapPageIndex(int page) override;
    void PageShown(int page) override;

    void RefreshPages() override;
    void RefreshPerformancePage() override;
    void RefreshPointerControls();
    void RefreshDpiPage() override;
    void RefreshBacklightPage(bool setPicker) override;
    void SyncColorPreset();
    void RefreshButtonCaptions(int key);
    void RefreshLedPreview() override;
    // One tick of the LED preview timer: refreshes, or stops the timer when the preview
    // cannot be shown now.
    void LedTimerTick() override;

    void PerformanceClick(TSkin* page, TSkinButton* control);
    void DpiClick(TSkin* page, TSkinButton* control);
    void BacklightClick(TSkin* page, TSkinButton* control);
    void AssignmentClick(TSkin* page, TSkinButton* control);

    void EffectPicked(int effect);
    void PickerColorChanged(TColorRef color);
    void PickerEditChanged(TCenterEdit* edit);
    // Sets component 0..2 (red, green, blue) of the selected colour preset.
    void SetColorComponent(int component, int value);
    // Whether button n (0..7) may open the assignment menu: another button keeps
    // "Left Click" on the first layer.
    bool ButtonMenuAllowed(TSkin* page, int button);

    bool HasLedControls(int page) const;
    QMenu* EffectMenu() const { return effectMenu_; }
    TColorPicker* ColorPicker() const { return colorPicker_; }
    TSkin* Page(int page) const;
    // The button being assigned (the menu's Tag), -1 before the first.
    int ButtonMenuTag() const { return buttonMenuTag_; }

private:
    core::ProfileImage& Shown();
    core::SettingsBlock& Settings();
    core::PointerSettings& Pointer();
    void SetupCommon(TSkin* page, int index);
    void SetupPerformance(TSkin* page);
    void SetupDpi(TSkin* page);
    void SetupBacklight(TSkin* page);
    void SetupAssignment(TSkin* page);
    void PreviewLater();
    void ShowPickerNumbers(TColorRef color, bool enabled);
    void PlacePicker(bool editOk);
    void OpenButtonMenu(TSkin* page, TSkinButton* control, int button);

    TClassDeviceK8& dev_;
    QPointer<QMenu> effectMenu_;
    TColorPicker* colorPicker_ = nullptr;
    std::array<bool, 4> hasLeds_{};
    // The refresh is setting the colour edits: their change is not the user's.
    bool settingEdits_ = false;
    int buttonMenuTag_ = -1;
    // The key names of the session's layout at the last refresh of all buttons.
    std::unique_ptr<core::SystemKeyNames> keyNames_;
};

// Makes every K8 device object build its pages as K8Pages.
void InstallK8Pages();
