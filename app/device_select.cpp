// Choosing the device and the profile the main window shows.
#include <QMenu>

#include "app/main_window.h"
#include "controls/host_controls.h"
#include "device/device_base.h"
#include "device/device_registry.h"

// Returns false, with nothing changed, for an index that is out of range or unavailable. Choosing
// the current device again returns true and refreshes the captions, but tabs and page are rebuilt
// only with force.
bool TForm1::SelectDevice(int index, bool force) {
    if (!registry_ || index < 0 || index >= GetDeviceCount() || !IsDeviceAvailable(index, true))
        return false;
    const bool changed = force || index != registry_->CurrentDevice;
    if (changed) {
        registry_->CurrentDevice = index;
        RebuildPageTabs();
    }
    RefreshProfileSelect();
    RefreshMainCaptions();
    if (changed) {
        if (TClassDevice* d = GetCurrentDevice())
            ShowPage(d->currentPage);
    }
    return true;
}

void TForm1::NextDevice() {
    const int count = GetDeviceCount();
    if (!registry_ || count <= 0)
        return;
    // The last step comes back to the current device: with 3 devices and device 1 current, the
    // order is 2, 0, 1.
    for (int k = 1; k <= count; ++k) {
        if (SelectDevice((registry_->CurrentDevice + k) % count, false))
            return;
    }
}

void TForm1::PrevDevice() {
    const int count = GetDeviceCount();
    if (!registry_ || count <= 0)
        return;
    for (int k = 1; k <= count; ++k) {
        // The remainder of a negative number is negative in C++, so count is added: from device 0
        // of 3, -1 % 3 is -1, which becomes 2.
        if (SelectDevice(((registry_->CurrentDevice - k) % count + count) % count, false))
            return;
    }
}

// Falls back to the current device when GetDevice finds none for the index. A negative profile
// shows the device's present one again.
void TForm1::SelectProfile(int profile, int device) {
    TClassDevice* d = GetDevice(device);
    if (d == nullptr)
        d = GetCurrentDevice();
    if (d == nullptr)
        return;
    if (profile < 0)
        profile = d->shownProfile;
    d->ShowProfile(profile);
    RefreshProfileSelect();
}

void TForm1::DeviceSelectPopup(TSkinButton* control) {
    if (DeviceSelectMenu == nullptr || MainSkin == nullptr)
        return;
    DeviceSelectMenu->clear();
    for (int i = 0; i < GetDeviceCount(); ++i) {
        TClassDevice* d = GetDevice(i);
        if (d == nullptr || !IsDeviceAvailable(i, true))
            continue;
        // The tag is the device index, not the menu position: if only devices 0 and 2 are
        // available, the second entry carries 2.
        AddMenuItem(DeviceSelectMenu, DeviceSelectorName(d), i);
    }
    PopupMenuWithCallback(
        DeviceSelectMenu, MainSkin, control,
        [this](QAction*, int tag) {
            // The chosen device may have become unavailable while the menu was open; the next
            // available one is taken then.
            if (!SelectDevice(tag, false))
                NextDevice();
        },
        false);
}

void TForm1::ProfileSelectPopup(TSkinButton* control) {
    if (TntPopupMenuProfileSelect == nullptr || MainSkin == nullptr)
        return;
    PopupMenuWithCallback(
        TntPopupMenuProfileSelect, MainSkin, control,
        [this](QAction*, int tag) { SelectProfile(tag, -1); }, false);
}
