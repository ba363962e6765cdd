// The device object's page skins: the calls into the skin engine.
#include "device/device_base.h"
#include "skin/skin.h"

void TClassDevice::FreePages() {
    for (TSkin*& page : pages) {
        if (page != nullptr)
            DestroySkinPage(page);
        page = nullptr;
    }
}

void TClassDevice::ClosePagePopups() {
    for (TSkin* page : pages) {
        if (page != nullptr)
            MouseLeave(page);
    }
}

void TClassDevice::SetPagesFont(const QString& fontName, int charset) {
    for (TSkin* page : pages) {
        if (page != nullptr)
            SetPageFont(page, fontName, charset, true);
    }
}

void TClassDevice::ActivatePage(int page) {
    const int p = MapPageIndex(page);
    if (p < 0)
        return;
    requestedPage = p;
    if (p <= 3 && pages[p] != nullptr) {
        BringToFront(pages[p]);
        currentPage = p;
        PageShown(p);
    }
}
