// The main window's face: the skin with its caption looks, the device pages placed on it,
// the page tabs, and the HostWindow side of the window.
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "app/main_window.h"
#include "controls/host_controls.h"
#include "core/ui_text.h"
#include "device/device_base.h"
#include "device/device_registry.h"
#include "host/instance_messages.h"
#include "platform/ui/event_pump.h"
#include "platform/widgets/balloon_hint.h"
#include "skin/language_notice.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace {

// Red is in the lowest byte here: kYellow, 0x00FFFF, is red plus green with no blue.
constexpr TColorRef kGrey = 0x808080;
constexpr TColorRef kSilver = 0xC0C0C0;
constexpr TColorRef kWhite = 0xFFFFFF;
constexpr TColorRef kRed = 0x0000FF;
constexpr TColorRef kYellow = 0x00FFFF;
constexpr TColorRef kDark = 0x4B4B4B;
// Has the same value as kWhite but another role: it is the mask colour given to PlaceWindow, so
// changing the white of the captions must not touch it.
constexpr TColorRef kMaskKey = 0xFFFFFF;
// TabIndex in the click handling accepts the digits 1 to 4 on its own, so a change of this count
// has to be made there too.
constexpr int kTabCount = 4;
constexpr int kTabGroup = 0;

// One row of the look table. The name has to match a control of the skin exactly; a row without
// such a control has no effect. An align of -1 means left.
struct CaptionLook {
    const char* name;
    bool label;  // never reacts to the mouse
    int align;
    int size;
    TColorRef normal, over, down, disabled;
    bool bold;
};

// One colour stands for all four states of a label.
constexpr CaptionLook kMainCaptionLooks[] = {
    {"Language", false, -1, 11, kGrey, kSilver, kRed, kGrey, true},
    {"Page1", false, 0, 14, kGrey, kSilver, kWhite, kDark, true},
    {"Page2", false, 0, 14, kGrey, kSilver, kWhite, kDark, true},
    {"Page3", false, 0, 14, kGrey, kSilver, kWhite, kDark, true},
    {"Page4", false, 0, 14, kGrey, kSilver, kWhite, kDark, true},
    {"Profile Select", false, 0, 14, kGrey, kSilver, kRed, kDark, true},
    {"Profile Management", false, 0, 14, kGrey, kSilver, kRed, kDark, true},
    {"Device Caption1", true, 0, 10, kGrey, kGrey, kGrey, kGrey, true},
    {"Device Caption", true, 1, 10, kGrey, kGrey, kGrey, kGrey, true},
    {"Page Caption", true, -1, 10, kGrey, kGrey, kGrey, kGrey, true},
    {"Device Select Popup", false, 0, 14, kWhite, kSilver, kRed, kWhite, true},
    {"SW/FW Version", true, -1, 10, kWhite, kWhite, kWhite, kWhite, true},
    {"SW Version", true, 0, 10, kWhite, kWhite, kWhite, kWhite, true},
    {"HW Version", true, 0, 10, kWhite, kWhite, kWhite, kWhite, true},
    {"Not Support Caption", true, 0, 14, kYellow, kYellow, kYellow, kYellow, true},
    {"Ok", false, 0, 12, kGrey, kSilver, kWhite, kDark, true},
    {"Apply", false, 0, 12, kGrey, kSilver, kWhite, kDark, true},
    {"Cancel", false, 0, 12, kGrey, kSilver, kWhite, kDark, true},
    {"Reset", false, 0, 12, kGrey, kSilver, kWhite, kDark, true},
    {"Import", false, 0, 12, kGrey, kSilver, kWhite, kDark, true},
    {"Export", false, 0, 12, kGrey, kSilver, kWhite, kDark, true},
    {"RESET DEFAULT", false, 0, 12, kGrey, kSilver, kWhite, kDark, true},
    {"Light Sync", false, 0, 14, kGrey, kSilver, kWhite, kDark, true},
    {"Update Tool", false, 0, 7, kWhite, kWhite, kWhite, kWhite, false},
    {"Update Button", false, 0, 11, kYellow, kSilver, kWhite, kDark, true},
};

// Tab indexes start at 0 but the names at 1: index 0 is "Page1".
QString TabName(int i) {
    return QStringLiteral("Page%1").arg(i + 1);
}
// Keeps the index as it is, so tab 0 is "Page1" when in use and "[Kiv-Remove-Page-0]" when
// removed.
QString RemovedTabName(int i) {
    return QStringLiteral("[Kiv-Remove-Page-%1]").arg(i);
}
// A tab under its normal name or the name that hides it from lookups.
TSkinButton* FindTab(TSkin* skin, int i) {
    // RebuildPageTabs renames tabs in both directions, so either name may be the present one.
    // Looking for "PageN" alone would never bring a removed tab back.
    if (TSkinButton* c = FindControl(skin, TabName(i)))
        return c;
    return FindControl(skin, RemovedTabName(i));
}

// Changes only the look: the caption the control already has is passed back in unchanged.
void ApplyCaptionLook(TSkin* skin, const CaptionLook& look) {
    const TSkinButton* c = FindControl(skin, QLatin1String(look.name));
    if (c == nullptr)
        return;
    SetCaptionFourColors(skin, QLatin1String(look.name), c->Caption, look.align, look.size,
                         look.normal, look.over, look.down, look.disabled, look.bold ? fsBold : 0,
                         look.label, false, false, SkinRect{});
}

}  // namespace

// The pointer is cleared because the other methods test it to learn whether there is a skin. A
// second call does nothing.
void TForm1::FreeMainSkin() {
    if (MainSkin != nullptr)
        DestroySkinPage(MainSkin);
    MainSkin = nullptr;
}

// Builds the skin, then the pages of every device on it, then looks, tabs and the profile menu. It
// can run again: menus and the surface are kept, while the skin and the pages are made anew. It
// returns false as soon as the selector menu, the skin or the pages of one device cannot be
// created.
bool TForm1::BuildMainWindow() {
    if (!CreatePopupMenu(DeviceSelectMenu, this))
        return false;
    if (TntPopupMenuProfileSelect == nullptr)
        TntPopupMenuProfileSelect = new QMenu(this);

    FreeMainSkin();
    // The old pages are freed before the new skin exists, since the loop further down creates them
    // all again.
    for (int i = 0; i < GetDeviceCount(); ++i) {
        if (TClassDevice* d = GetDevice(i))
            d->FreePages();
    }

    // Dragging a skinned window tells the devices through message 1224 with our guard.
    SetWindowMovedMessageCodes(PlainCommandCode, MessageGuard);
    // Created on the first build only and owned by this window as its child.
    if (Image1 == nullptr)
        Image1 = new TSkinSurface(this);
    MainSkin = CreateSkinPage(
        paths_.skinDir, QLatin1String(kMainSkinFile), this, Image1,
        [this](TSkin* page, TSkinButton* c) { MainSkinClick(page, c); }, 0, 0, 0, 0);
    if (MainSkin == nullptr) {
        DebugLog(QStringLiteral("[Unit1] cannot load %1 from %2")
                     .arg(QLatin1String(kMainSkinFile),
                          QString::fromStdString(paths_.skinDir.string())));
        return false;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A fixed area of 1024 by 768 stands in when there is no screen to ask.
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The call takes edges, not sizes. Left plus width is used because QRect::right() is one less:
    // left 0 and width 1920 give 1920 here, but right() gives 1919.
    PlaceWindow(MainSkin, work.left(), work.top(), work.left() + work.width(),
                work.top() + work.height(), true, kMaskKey);

    // Has to come before the device loop, which hands this origin to CreatePages. A skin without
    // the marker leaves PageOrigin as it was.
    if (const TSkinButton* pos = FindControl(MainSkin, QStringLiteral("Page Pos")))
        PageOrigin = QPoint(pos->Rect.left, pos->Rect.top);
    SetControlVisible(MainSkin, QStringLiteral("Page Pos"), false);
    // The device picture is drawn by the engine from the file the device names.
    MakePicture(MainSkin, QStringLiteral("Device Image"), QString());
    StartupMark("main skin");
    const QString skinFolder = QString::fromStdString(paths_.skinDir.string());
    for (int i = 0; i < GetDeviceCount(); ++i) {
        TClassDevice* d = GetDevice(i);
        if (d == nullptr)
            continue;
        // Handles waiting events before each device, so they do not pile up until all pages are
        // built.
        plat::ProcessMessages();
        // A result of 0 is a failure, and one failing device stops the whole build.
        if (d->CreatePages(skinFolder, this, PageOrigin.x(), PageOrigin.y()) == 0) {
            DebugLog(QStringLiteral("[Unit1] device %1 cannot create its pages").arg(i));
            return false;
        }
    }

    StartupMark("device pages");
    SetPageTexts(
        MainSkin, [this](TSkin*) { WriteMainTexts(); }, false);
    for (const CaptionLook& look : kMainCaptionLooks)
        ApplyCaptionLook(MainSkin, look);
    QString tabs[kTabCount];
    for (int i = 0; i < kTabCount; ++i)
        tabs[i] = TabName(i);
    // Puts the tabs into one check group. ShowPage relies on this: it checks the new tab and
    // unchecks none itself.
    MakeCheckBoxes(MainSkin, tabs, kTabCount, kTabGroup);
    // Every tab starts hidden, and RebuildPageTabs later shows those the current device has.
    // Painting while hidden is switched on just for the hiding and then off again.
    for (int i = 0; i < kTabCount; ++i) {
        SetPaintWhenHidden(MainSkin, tabs[i], true);
        SetControlVisible(MainSkin, tabs[i], false);
        SetPaintWhenHidden(MainSkin, tabs[i], false);
    }
    // The menu object survives a rebuild, so without this its items would be there twice.
    TntPopupMenuProfileSelect->clear();
    // Each item carries its profile number as the tag and also stands at that position, which
    // RefreshProfileSelect depends on.
    for (int p = 0; p < TClassDevice::kProfileCount; ++p) {
        AddMenuItem(TntPopupMenuProfileSelect,
                    QString::fromStdU16String(
                        core::EscapeMenuCaption(core::ProfileCaption(p, CurrentLanguage()))),
                    p);
    }

    SetControlEnabled(MainSkin, QStringLiteral("Update Button"), false);
    if (registry_)
        registry_->CurrentDevice = 0;
    Flush(MainSkin, true);
    return true;
}

// Fits the tabs to the current device in two passes: the first hides them all, the second shows
// and names those in use and renames the rest. Without a device all of them end up removed.
void TForm1::RebuildPageTabs() {
    if (MainSkin == nullptr)
        return;
    TClassDevice* device = GetCurrentDevice();
    for (int i = 0; i < kTabCount; ++i) {
        TSkinButton* tab = FindTab(MainSkin, i);
        if (tab == nullptr)
            continue;
        const QString name = tab->Name;
        SetPaintWhenHidden(MainSkin, name, true);
        SetControlVisible(MainSkin, name, false);
        SetPaintWhenHidden(MainSkin, name, false);
    }
    int n = 0;
    if (device != nullptr) {
        // Light sync adds one tab after the device's own pages. Two pages plus light sync give 3,
        // so the fourth tab is removed; four pages plus light sync give 5, which is cut to 4.
        n = device->GetPageTable(nullptr) + (device->SupportsLightSync() ? 1 : 0);
        n = std::clamp(n, 0, kTabCount);
    }
    for (int i = 0; i < kTabCount; ++i) {
        TSkinButton* tab = FindTab(MainSkin, i);
        if (tab == nullptr)
            continue;
        if (i < n) {
            // The name is restored first, because the two calls after it find the tab by that
            // name. An index below n also implies a device, since n stays 0 without one.
            tab->Name = TabName(i);
            SetControlVisible(MainSkin, tab->Name, true);
            SetCaption(MainSkin, tab->Name, GetLanguageText(device->GetPageTabRow(i)));
        } else {
            // Under this name the tab is no longer found as "PageN" by other code, and TabIndex
            // does not recognise it either.
            tab->Name = RemovedTabName(i);
            tab->Visible = false;
        }
    }
    Repaint(MainSkin, QString(), false);
    Flush(MainSkin, false);
}

// Activates a page of the current device and brings the tab and the page caption in line with it.
// Page -1 means the page the device asked for, or else its current one.
void TForm1::ShowPage(int page) {
    // Comes before all checks, so open child controls are hidden even when no page is shown in the
    // end.
    HideChildControls(this);
    TClassDevice* device = GetCurrentDevice();
    if (device == nullptr)
        return;
    if (page == -1)
        page = device->requestedPage >= 0 ? device->requestedPage : device->currentPage;
    // Tested after -1 has been resolved, so a page number out of range coming from the device is
    // caught as well.
    if (MainSkin == nullptr || page < 0 || page >= kTabCount)
        return;
    device->ActivatePage(page);
    const QString tab = TabName(page);
    // The tab is left alone when it is already checked.
    if (!IsChecked(MainSkin, tab))
        SetChecked(MainSkin, tab, true);
    SetCaption(MainSkin, QStringLiteral("Page Caption"),
               GetLanguageText(device->GetPageCaptionRow(page)));
    Flush(MainSkin, false);
}

// Tells the main skin that the mouse has left and closes the page popups of every device, since
// one that is not current may still have some open.
void TForm1::CloseSkinPopups() {
    if (MainSkin != nullptr)
        MouseLeave(MainSkin);
    for (int i = 0; i < GetDeviceCount(); ++i) {
        if (TClassDevice* d = GetDevice(i))
            d->ClosePagePopups();
    }
}

// This and the two queries after it answer false while there is no registry, so callers need no
// test of their own.
bool TForm1::IsDeviceAvailable(int index, bool needReady) const {
    return registry_ && registry_->IsDeviceAvailable(index, needReady);
}
bool TForm1::AnyDeviceAvailable(bool needReady) const {
    return registry_ && registry_->AnyDeviceAvailable(needReady);
}
bool TForm1::AnyDeviceConnected() const {
    return registry_ && registry_->AnyDeviceConnected();
}

// Qt's geometry leaves out the window frame, so positions derived from it are relative to the
// client area.
QRect TForm1::Bounds() const {
    return geometry();
}
bool TForm1::IsVisible() const {
    return isVisible();
}
QString TForm1::MainFontName() const {
    return font().family();
}
int TForm1::MainFontCharset() const {
    return mainFontCharset_;
}
plat::BalloonHint* TForm1::BalloonHint() {
    // One balloon for the hints of every skin page; a top-level tool window of its own.
    if (balloonHint_ == nullptr)
        balloonHint_ = new plat::BalloonHint(this);
    return balloonHint_;
}

// Blocks or releases the window as a whole: wait cursor, tray icon and input change together, and
// the state is kept in busyLocked_.
void TForm1::BusyLockChanged(bool locked) {
    busyLocked_ = locked;
    if (locked)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    // There may be no tray icon, so it is tested before use.
    if (CoolTrayIcon1())
        CoolTrayIcon1()->SetEnabled(!locked);
    // Disabling the window also disables its child widgets, so clicks and keys do not reach the
    // skin during the lock.
    setEnabled(!locked);
}
