// The page slots of TClassDeviceK8, served by its K8Pages.
#include <array>

#include "device/device_k8.h"
#include "device/pages/k8_pages.h"

K8Pages& TClassDeviceK8::Pages() {
    if (!pageUi_)
        pageUi_ = std::make_shared<K8Pages>(*this);
    return *pageUi_;
}

int TClassDeviceK8::GetPageTable(const PageEntry** out) {
    static const std::array<PageEntry, 4> kTable = [] {
        std::array<PageEntry, 4> t{};
        for (std::size_t k = 0; k < t.size(); ++k) {
            t[k] = {kK8PageTable[k].tabRow, kK8PageTable[k].captionRow};
        }
        return t;
    }();
    if (out != nullptr)
        *out = kTable.data();
    return static_cast<int>(kTable.size());
}

int TClassDeviceK8::CreatePages(const QString& skinFolder, QWidget* owner, int left, int top) {
    return Pages().CreatePages(skinFolder, owner, left, top);
}

void TClassDeviceK8::ApplyLanguage() {
    Pages().ApplyLanguage();
}

int TClassDeviceK8::MapPageIndex(int page) {
    return Pages().MapPageIndex(page);
}

void TClassDeviceK8::PageShown(int page) {
    Pages().PageShown(page);
}

void TClassDeviceK8::LedTimerTick() {
    if (pageUi_) {
        pageUi_->LedTimerTick();
    } else {
        ledTimer_.stop();
    }
}
