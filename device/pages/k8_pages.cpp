// Building the four K8 pages, their texts, and the refreshes that span pages.
#include "device/pages/k8_pages.h"

#include <QMenu>

#include "components/CenterEdit.h"
#include "controls/host_controls.h"
#include "core/k8_setting_ranges.h"
#include "core/language_rows.h"
#include "device/device_k8.h"
#include "device/pages/device_pages.h"
#include "device/pages/k8_effect_menu.h"
#include "device/pages/k8_page_style.h"
#include "host/host_services.h"
#include "platform/widgets/color_field.h"
#include "platform/widgets/hue_bar.h"
#include "skin/language_notice.h"
#include "skin/skin.h"

using namespace k8_style;

// Builds the pages for one device and fills them from the profile it shows. CreatePages makes the
// menu and colour picker, loads the profiles, drops the old pages, then creates each page and sets
// up its controls; the language texts come later through WritePageTexts. The page pointers and the
// LED timer live in the device, while this view holds the menu, the picker and the record of which
// pages have LED overlays. The small functions at the top mostly convert between stored values and
// slider positions.
const std::array<const char*, 4> kReportRateCaptions = {
    "Report Rate 125 Caption", "Report Rate 250 Caption", "Report Rate 500 Caption",
    "Report Rate 1000 Caption"};

// A position outside 0 to 3 gives the code of the first table entry.
uint8_t ReportRateCodeAt(int position) {
    if (position < 0 || position > 3)
        return core::kK8ReportRates[0].code;
    return core::kK8ReportRates[static_cast<std::size_t>(position)].code;
}

// Codes 1, 2 and 4 give positions 3, 2 and 1; any other code gives 0, so the result is a valid
// position whatever the profile holds.
int ReportRatePosition(uint8_t code) {
    switch (code) {
        case 1:
            return 3;
        case 2:
            return 2;
        case 4:
            return 1;
        default:
            return 0;
    }
}

// Maps 200 to 900 onto 0 to 10 in steps of 70, rounding down: 500 gives 300 / 70 = 4, and
// DoubleClickTimeAt(4) is 480, so a time between two steps does not survive the round trip.
int ClickTrackPosition(int time) {
    if (time >= 900)
        return 10;
    if (time > 200)
        return (time - 200) / 70;
    return 0;
}

int DoubleClickTimeAt(int position) {
    if (position <= 0)
        return 200;
    if (position < 10)
        return position * 70 + 200;
    return 900;
}

// Maps 1 to 20 onto -5 to 5 with 10 in the middle. 8 gives -1, but 9 gives 0, as -1 / 2 truncates
// to 0; 19 gives 4.
int CursorSpeedPosition(int speed) {
    if (speed >= 20)
        return 5;
    if (speed > 1)
        return (speed - 10) / 2;  // C++ division truncates toward zero
    return -5;
}

// Position -5 gives 1, where the formula would give 0; from 5 on the result stays at 20.
int CursorSpeedAt(int position) {
    if (position < -4)
        return 1;
    if (position < 5)
        return position * 2 + 10;
    return 20;
}

int ButtonOrderNumber(int button) {
    if (button < 0 || button >= kK8ButtonCount)
        return 0;
    return core::kK8ButtonOrder[static_cast<std::size_t>(button)];
}

// Keeps only a reference, and the destructor still uses it, so the device has to outlive this
// view.
K8Pages::K8Pages(TClassDeviceK8& device) : dev_(device) {}

K8Pages::~K8Pages() {
    // Pages that outlive this view no longer write through it.
    for (TSkin* page : dev_.pages) {
        if (page != nullptr)
            page->WriteTexts = nullptr;
    }
}

void InstallK8Pages() {
    TClassDeviceK8::SetPageViewFactory(
        [](TClassDeviceK8& device) { return std::make_unique<K8Pages>(device); });
}

// The page pointers are the device's, so this and the next three calls hand dev_ to the shared
// page functions.
void K8Pages::FreePages() {
    device_pages::DestroyPages(dev_);
}
void K8Pages::ClosePagePopups() {
    device_pages::ClosePopups(dev_);
}
void K8Pages::SetPagesFont(const QString& fontName, int charset) {
    device_pages::SetFont(dev_, fontName, charset);
}
void K8Pages::BringToFront(int page) {
    device_pages::BringToFront(dev_, page);
}

// Settings and Pointer go through this, so a reference taken from them is to the profile shown at
// that moment and does not follow a change of shownProfile.
core::ProfileImage& K8Pages::Shown() {
    return dev_.Profile(dev_.shownProfile);
}
core::SettingsBlock& K8Pages::Settings() {
    return Shown().settings;
}
core::PointerSettings& K8Pages::Pointer() {
    return Shown().pointer;
}

TSkin* K8Pages::Page(int page) const {
    if (page < 0 || page >= TClassDevice::kPageCount)
        return nullptr;
    return dev_.pages[page];
}

bool K8Pages::HasLedControls(int page) const {
    return page >= 0 && page < 4 && hasLeds_[static_cast<std::size_t>(page)];
}

// Returns a bit mask of the pages made, 1 + 2 + 4 + 8 = 15 for all four, or 0 as soon as one step
// fails.
int K8Pages::CreatePages(const QString& skinFolder, QWidget* owner, int left, int top) {
    QMenu* menu = effectMenu_;
    if (!CreatePopupMenu(menu, owner))
        return 0;
    effectMenu_ = menu;
    if (!CreateColorPicker(
            colorPicker_, [this](TColorRef c) { PickerColorChanged(c); },
            [this](TCenterEdit* e) { PickerEditChanged(e); }, owner)) {
        return 0;
    }
    dev_.LoadProfiles(-1);
    dev_.FreePages();

    int mask = 0;
    const std::filesystem::path folder = skinFolder.toStdString();
    using Handler = void (K8Pages::*)(TSkin*, TSkinButton*);
    // The index k picks both the handler and the kK8PageTable row, so the two lists must keep one
    // order.
    static constexpr std::array<Handler, 4> kHandlers = {
        &K8Pages::PerformanceClick, &K8Pages::DpiClick, &K8Pages::BacklightClick,
        &K8Pages::AssignmentClick};
    for (int k = 0; k < 4; ++k) {
        const Handler handler = kHandlers[static_cast<std::size_t>(k)];
        TSkin* page = CreateSkinPageOwnImage(
            folder, QString::fromLatin1(kK8PageTable[static_cast<std::size_t>(k)].iniFile), owner,
            [this, handler](TSkin* p, TSkinButton* c) { (this->*handler)(p, c); }, left, top, 0, 0);
        dev_.pages[k] = page;
        if (page == nullptr)
            return 0;
        mask |= 1 << k;
    }
    SetupPerformance(dev_.pages[kK8PagePerformance]);
    SetupDpi(dev_.pages[kK8PageDpi]);
    SetupBacklight(dev_.pages[kK8PageBacklight]);
    SetupAssignment(dev_.pages[kK8PageAssignment]);
    for (int k = 0; k < 4; ++k) {
        SetupCommon(dev_.pages[k], k);
        Repaint(dev_.pages[k], QString(), true);
        // Each page answers the language change notice itself; the first texts come
        // with the notice that ends the start.
        SetPageTexts(
            dev_.pages[k], [this, k](TSkin*) { WritePageTexts(k); }, false);
    }
    dev_.currentPage = kK8PageAssignment;
    return mask;
}

// Looks for all the overlay names and records whether the page has any, which RefreshLedPreview
// checks before it reads from the mouse.
void K8Pages::SetupCommon(TSkin* page, int index) {
    Label(page, QStringLiteral("Page Caption"), kCentre, 16, kWhite);
    bool any = false;
    QString names[kK8LedCount];
    for (int j = 0; j < kK8LedCount; ++j) {
        names[j] = Name("Led Sim%1", j + 1);
        if (FindControl(page, names[j]) != nullptr) {
            any = true;
            MakeColorOverlay(page, names[j], 0, 100);
            // Hidden so that they never take the mouse, but their colours still show.
            SetPaintWhenHidden(page, names[j], true);
        }
    }
    SetControlsVisible(page, names, kK8LedCount, false);
    hasLeds_[static_cast<std::size_t>(index)] = any;
}

void K8Pages::ApplyLanguage() {
    for (int k = 0; k < 4; ++k)
        WritePageTexts(k);
}

// Runs for one page, from ApplyLanguage or from the page's own text callback, and does nothing if
// the page does not exist.
void K8Pages::WritePageTexts(int k) {
    TSkin* page = Page(k);
    if (page == nullptr)
        return;
    SetCaption(page, QStringLiteral("Page Caption"),
               GetLanguageText(kK8PageTable[static_cast<std::size_t>(k)].captionRow));
    if (k == kK8PagePerformance) {
        struct Row {
            const char* name;
            int row;
        };
        static constexpr Row kRows[] = {
            {"Double Click Caption", 243},     {"Click Fast Caption", 99},
            {"Click Slow Caption", 98},        {"Cursor Speed Caption", 244},
            {"Cursor Speed Fast Caption", 99}, {"Cursor Speed Slow Caption", 98},
            {"Cursor Acceleration", 245},      {"Report Rate Caption", 250},
        };
        for (const Row& r : kRows) {
            SetCaption(page, QLatin1String(r.name), GetLanguageText(r.row));
        }
    } else if (k == kK8PageBacklight) {
        struct Row {
            const char* name;
            int row;
        };
        static constexpr Row kRows[] = {
            {"Backlight Effect Caption", 110},
            {"Backlight Effect ON", 110},
            {"Speed Caption", 114},
            {"Speed Fast Caption", 99},
            {"Speed Slow Caption", 98},
            {"Brightness Caption", 111},
            {"Brightness Dark Caption", 112},
            {"Brightness Light Caption", 113},
            {"Basic Color Caption", 203},
            {"Color Preview Caption", 115},
        };
        for (const Row& r : kRows) {
            SetCaption(page, QLatin1String(r.name), GetLanguageText(r.row));
        }
        SetCaption(page, QStringLiteral("Backlight Effect"),
                   K8EffectName(Settings().lightEffect & 0x7F));
    } else if (k == kK8PageDpi) {
        for (int s = 0; s < 5; ++s) {
            SetCaption(page, Name("DPI%1 Mode", s + 1),
                       GetLanguageText(core::kRowDpi) + QString::number(s + 1));
        }
    } else if (k == kK8PageAssignment) {
        SetCaption(page, QStringLiteral("Device ComboKey Caption"),
                   GetLanguageText(core::kRowDeviceComboKey));
        RefreshButtonCaptions(-1);
    }
}

void K8Pages::RefreshPages() {
    RefreshPerformancePage();
    RefreshLedPreview();
    RefreshPointerControls();
    // SyncColorPreset ends with a redraw of the backlight page, so no separate call is needed.
    if (Page(kK8PageBacklight) != nullptr)
        SyncColorPreset();
    if (TSkin* p = Page(kK8PageAssignment)) {
        SetChecked(p, QStringLiteral("Device ComboKey Caption"), Settings().comboKey != 0);
        RefreshButtonCaptions(-1);
    }
}

// Changes no index; its use is to start the LED timer, which LedTimerTick may have stopped.
int K8Pages::MapPageIndex(int page) {
    dev_.LedTimer()->start();
    return page;
}

// The DPI and backlight pages are redrawn as they come up, and the LED colours are read once
// without waiting for the timer.
void K8Pages::PageShown(int page) {
    if (page == kK8PageDpi)
        RefreshDpiPage();
    if (page == kK8PageBacklight)
        RefreshBacklightPage(true);
    RefreshLedPreview();
}

// Called after the new value is in the shown profile.
void K8Pages::PreviewLater() {
    dev_.SendPreview(false, false, true);
}
