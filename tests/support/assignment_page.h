#pragma once
// The first device's assignment page, as the window tests drive it: its button records and
// the menu of a button, opened by a click on the button.
#include <QString>

#include "device/device_k8.h"
#include "device/k8_page_table.h"
#include "host/host_services.h"
#include "skin/skin.h"
#include "tests/support/menu_picker.h"
#include "tests/support/skin_click.h"
#include "tests/support/wait_for.h"

namespace testsupport {

inline TSkin* AssignmentPage() {
    return GetDevice(0)->pages[kK8PageAssignment];
}

// The record of a button in the shown profile.
inline core::MacroRecord& Record(int button) {
    auto* k8 = TClassDeviceK8::Instance();
    return *k8->GetButtonRecord(button, k8->shownProfile);
}

// Clicks the button on the page and picks the item of that name in the menu.
inline void Pick(int button, const char* item) {
    testmenu::PickFromNextPopup(
        [item](QMenu* menu) { return testmenu::FindItem(menu, QLatin1String(item)); });
    ClickControl(AssignmentPage(), QStringLiteral("Btn%1").arg(button + 1));
    Drain();
}

}  // namespace testsupport
