// The page slots of TClassDeviceK8, served by its page view.
#include <array>
#include <utility>

#include "device/device_k8.h"
#include "device/k8_page_table.h"
#include "device/k8_page_view.h"
#include "host/process_state.h"

const std::array<K8PageInfo, 4> kK8PageTable = {{
    {"K8\\skin_performance.ini", 87, 87},
    {"K8\\skin_dpi.ini", 241, 241},
    {"K8\\skin_backlight.ini", 88, 88},
    {"K8\\skin_assignment.ini", 89, 116},
}};

namespace {
// Installed by whoever links the pages (the application, the page tests) for the run.
struct PageViewFactorySlot {
    TClassDeviceK8::PageViewFactory factory;
};
// The factory lives in the process state and is shared by all K8 devices; replacing it does not
// touch a view that already exists.
TClassDeviceK8::PageViewFactory& Factory() {
    return ProcessState::Current().Slot<PageViewFactorySlot>().factory;
}
}  // namespace

void TClassDeviceK8::SetPageViewFactory(PageViewFactory factory) {
    Factory() = std::move(factory);
}

// Builds the view at the first call that needs it. SetPageView takes the ownership and pageUi_
// stays as a plain pointer for the K8 calls, so it is read before the move. Without a factory the
// result is null, and a later call tries again.
K8PageView* TClassDeviceK8::Pages() {
    if (pageUi_ == nullptr && Factory()) {
        std::unique_ptr<K8PageView> view = Factory()(*this);
        pageUi_ = view.get();
        SetPageView(std::move(view));
    }
    return pageUi_;
}

int TClassDeviceK8::GetPageTable(const PageEntry** out) {
    // Built once from kK8PageTable in the same order, so the pointer given out stays valid and the
    // index is the page number.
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
    // Without a view no page can be built.
    K8PageView* view = Pages();
    return view != nullptr ? view->CreatePages(skinFolder, owner, left, top) : 0;
}

void TClassDeviceK8::ApplyLanguage() {
    if (K8PageView* view = Pages())
        view->ApplyLanguage();
}

int TClassDeviceK8::MapPageIndex(int page) {
    K8PageView* view = Pages();
    return view != nullptr ? view->MapPageIndex(page) : TClassDevice::MapPageIndex(page);
}

void TClassDeviceK8::PageShown(int page) {
    if (K8PageView* view = Pages())
        view->PageShown(page);
}

// Reads pageUi_ and not Pages(), so a tick does not create a view; with none there, the timer
// stops itself.
void TClassDeviceK8::LedTimerTick() {
    if (pageUi_) {
        pageUi_->LedTimerTick();
    } else {
        ledTimer_.stop();
    }
}
