// The page slots of the K8 device object reach its page view, which the protocol library
// knows only as an interface; without a view the device has no pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/k8_page_view.h"
#include "k8_fixture.h"

namespace {

// Records the calls it gets. Its "page skins" are markers the protocol never looks into.
class FakeView final : public K8PageView {
public:
    FakeView(TClassDeviceK8& device, std::vector<std::string>& calls)
        : device_(device), calls_(calls) {}
    ~FakeView() override { calls_.push_back("destroyed"); }

    int CreatePages(const QString& folder, QWidget*, int left, int top) override {
        calls_.push_back("CreatePages " + folder.toStdString() + " " + std::to_string(left) + "," +
                         std::to_string(top));
        // Pages 0..2 are built, the assignment page is missing.
        for (int k = 0; k < 3; ++k)
            device_.pages[k] = reinterpret_cast<TSkin*>(&markers_[k]);
        return 0b0111;
    }
    void FreePages() override {
        int live = 0;
        for (TSkin* p : device_.pages)
            live += p != nullptr ? 1 : 0;
        calls_.push_back("FreePages " + std::to_string(live));
    }
    void ClosePagePopups() override { calls_.push_back("ClosePagePopups"); }
    void SetPagesFont(const QString& name, int charset) override {
        calls_.push_back("SetPagesFont " + name.toStdString() + " " + std::to_string(charset));
    }
    void BringToFront(int page) override {
        calls_.push_back("BringToFront " + std::to_string(page));
    }
    void ApplyLanguage() override { calls_.push_back("ApplyLanguage"); }
    int MapPageIndex(int page) override {
        calls_.push_back("MapPageIndex " + std::to_string(page));
        return page;
    }
    void PageShown(int page) override { calls_.push_back("PageShown " + std::to_string(page)); }
    void RefreshPages() override { calls_.push_back("RefreshPages"); }
    void RefreshPerformancePage() override { calls_.push_back("RefreshPerformancePage"); }
    void RefreshDpiPage() override { calls_.push_back("RefreshDpiPage"); }
    void RefreshBacklightPage(bool setPicker) override {
        calls_.push_back(std::string("RefreshBacklightPage ") + (setPicker ? "1" : "0"));
    }
    void RefreshLedPreview() override { calls_.push_back("RefreshLedPreview"); }
    void LedTimerTick() override { calls_.push_back("LedTimerTick"); }

private:
    TClassDeviceK8& device_;
    std::vector<std::string>& calls_;
    int markers_[3] = {};
};

// Installs a factory of fake views for one test.
class FakeViews {
public:
    FakeViews() {
        TClassDeviceK8::SetPageViewFactory([this](TClassDeviceK8& device) {
            ++made;
            return std::make_unique<FakeView>(device, calls);
        });
    }
    ~FakeViews() { TClassDeviceK8::SetPageViewFactory(nullptr); }
    std::vector<std::string> calls;
    int made = 0;
};

TEST(K8PageView, WithoutAViewTheDeviceHasNoPages) {
    TestCoreApp();
    TClassDeviceK8 dev;
    EXPECT_EQ(dev.Pages(), nullptr);
    EXPECT_EQ(dev.CreatePages(QStringLiteral("skins"), nullptr, 0, 0), 0);
    EXPECT_EQ(dev.MapPageIndex(2), 2);
    dev.ApplyLanguage();
    dev.ActivatePage(2);
    EXPECT_EQ(dev.requestedPage, 2);
    EXPECT_EQ(dev.currentPage, 0);
    // A tick with no pages to show ends the preview timer.
    dev.LedTimer()->start();
    dev.LedTimerTick();
    EXPECT_FALSE(dev.LedTimer()->isActive());
    // Refreshes are still counted for the display that is not there.
    const int before = dev.pageRefreshCount;
    dev.RefreshPages();
    dev.RefreshBacklightPage(true);
    EXPECT_EQ(dev.pageRefreshCount, before + 2);
    dev.FreePages();
    EXPECT_EQ(dev.Pages(), nullptr);
}

TEST(K8PageView, SlotsReachTheViewMadeOnce) {
    TestCoreApp();
    FakeViews views;
    TClassDeviceK8 dev;
    EXPECT_EQ(views.made, 0);  // made on first use
    EXPECT_EQ(dev.CreatePages(QStringLiteral("skins"), nullptr, 4, 9), 0b0111);
    dev.ApplyLanguage();
    dev.ActivatePage(1);
    dev.ActivatePage(3);  // not built: remembered, not shown
    dev.SetPagesFont(QStringLiteral("Sans"), 134);
    dev.ClosePagePopups();
    dev.RefreshBacklightPage(false);
    dev.RefreshLedPreview();
    dev.LedTimerTick();
    dev.FreePages();
    EXPECT_EQ(views.made, 1);
    EXPECT_EQ(dev.requestedPage, 3);
    EXPECT_EQ(dev.currentPage, 1);
    for (TSkin* p : dev.pages)
        EXPECT_EQ(p, nullptr);
    const std::vector<std::string> want = {
        "CreatePages skins 4,9", "ApplyLanguage",   "MapPageIndex 1",
        "BringToFront 1",        "PageShown 1",     "MapPageIndex 3",
        "SetPagesFont Sans 134", "ClosePagePopups", "RefreshBacklightPage 0",
        "RefreshLedPreview",     "LedTimerTick",    "FreePages 3",
    };
    EXPECT_EQ(views.calls, want);
}

TEST(K8PageView, TheDeviceFreesItsPagesBeforeItsViewGoes) {
    TestCoreApp();
    FakeViews views;
    {
        TClassDeviceK8 dev;
        dev.CreatePages(QStringLiteral("skins"), nullptr, 0, 0);
        views.calls.clear();
    }
    const std::vector<std::string> want = {"FreePages 3", "destroyed"};
    EXPECT_EQ(views.calls, want);
}

}  // namespace
