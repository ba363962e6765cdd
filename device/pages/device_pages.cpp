// The device object's page skins: the calls into the skin engine.
#include "device/pages/device_pages.h"

#include "device/device_base.h"
#include "skin/skin.h"

namespace device_pages {

void DestroyPages(TClassDevice& device) {
    // Bound by reference, so that the null lands in the table itself and ClosePopups and SetFont
    // skip the slot from then on.
    for (TSkin*& page : device.pages) {
        if (page != nullptr)
            DestroySkinPage(page);
        page = nullptr;
    }
}

void ClosePopups(TClassDevice& device) {
    for (TSkin* page : device.pages) {
        if (page != nullptr)
            MouseLeave(page);
    }
}

void SetFont(TClassDevice& device, const QString& fontName, int charset) {
    for (TSkin* page : device.pages) {
        if (page != nullptr)
            SetPageFont(page, fontName, charset, true);
    }
}

void BringToFront(TClassDevice& device, int page) {
    if (page < 0 || page >= TClassDevice::kPageCount || device.pages[page] == nullptr)
        return;
    // The covered state is set for the whole table before the chosen page is raised. The leading
    // :: below names the skin engine's function, not this one of the same name.
    for (int k = 0; k < TClassDevice::kPageCount; ++k)
        SetPageCovered(device.pages[k], k != page);
    ::BringToFront(device.pages[page]);
}

}  // namespace device_pages
