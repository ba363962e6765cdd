// The page slots of TClassDevice that act on the page skins, through the device's view.
#include <utility>

#include "device/device_base.h"
#include "device/device_page_view.h"

void TClassDevice::SetPageView(std::unique_ptr<DevicePageView> view) {
    pageView_ = std::move(view);
}

void TClassDevice::FreePages() {
    if (pageView_)
        pageView_->FreePages();
    // Cleared with or without a view, so ActivatePage cannot bring up a skin that has been freed.
    for (TSkin*& page : pages)
        page = nullptr;
}

void TClassDevice::ClosePagePopups() {
    if (pageView_)
        pageView_->ClosePagePopups();
}

void TClassDevice::SetPagesFont(const QString& fontName, int charset) {
    if (pageView_)
        pageView_->SetPagesFont(fontName, charset);
}

void TClassDevice::ActivatePage(int page) {
    const int p = MapPageIndex(page);
    if (p < 0)
        return;
    // Recorded even if the page has no skin yet, whereas currentPage moves only to an existing
    // one: with pages[2] null, a mapped page 2 sets requestedPage alone.
    requestedPage = p;
    if (p <= 3 && pages[p] != nullptr) {
        if (pageView_)
            pageView_->BringToFront(p);
        currentPage = p;
        PageShown(p);
    }
}
