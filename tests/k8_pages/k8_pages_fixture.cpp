/*
 * Builds the K8 pages on a connected test device, takes them down again, and gives tests helpers
 * to show a page and click a control. The constructor connects the device and sets the directory
 * before it creates the pages. Settings and Pointer look up the shown profile at each call, so a
 * reference kept across a profile switch still refers to the earlier profile.
 */
#include "k8_pages_fixture.h"

#include <gtest/gtest.h>

#include "controls/host_controls.h"
#include "controls/menu_skin.h"
#include "core/k8_profile.h"
#include "core/language_tables.h"
#include "host/host_services.h"
#include "skin/skin_surface.h"
#include "tests/support/skin_click.h"

namespace k8pages {

std::filesystem::path SkinFolder() {
    return std::filesystem::path(HARROW_BUILD_DATA_DIR) / "skins";
}

TSkin* LoadPage(const char* iniName, QWidget* owner) {
    return CreateSkinPageOwnImage(SkinFolder(), QString::fromLatin1(iniName), owner, nullptr, 0, 0,
                                  0, 0);
}

PagesRig::PagesRig() {
    TestApp();
    InstallK8Pages();
    InstallMenuSkin(MenuSkinStyle{});
    CurrentLanguage().Choose(0, 0);
    rig_ = std::make_unique<k8test::Rig>();
    SetAppPaths(HARROW_BUILD_DATA_DIR, rig_->ConfigDir());
    EXPECT_EQ(rig_->Connect(), 1);
    directory_ = std::make_unique<OneDevice>(&rig_->Device());
    SetDeviceDirectory(directory_.get());
    owner_ = std::make_unique<QWidget>();
    owner_->resize(720, 420);
    mask = Device().CreatePages(QString::fromStdString(SkinFolder().string()), owner_.get(), 0, 0);
    Device().ApplyLanguage();
    Device().ShowProfile(Device().activeProfile);
    // Let the preview that the connection's status report asked for go out first.
    EXPECT_TRUE(rig_->WaitForPreview());
}

PagesRig::~PagesRig() {
    // The directory is unset first because directory_ was built on a pointer to the device, which
    // goes away with rig_. The pages are freed while their parent owner_ and the device still
    // exist.
    SetDeviceDirectory(nullptr);
    Device().FreePages();
    FreeAuxiliaryObjects();
    owner_.reset();
    rig_.reset();
    TClassDeviceK8::SetPageViewFactory(nullptr);
}

core::SettingsBlock& PagesRig::Settings() {
    return Device().Profile(Device().shownProfile).settings;
}
core::PointerSettings& PagesRig::Pointer() {
    return Device().Profile(Device().shownProfile).pointer;
}

void PagesRig::ShowPage(int k) {
    // All pages share one owner, so controls placed for the previous page must be hidden before
    // another comes to the front.
    HideChildControls(owner_.get());
    Device().requestedPage = k;
    BringToFront(Page(k));
    Device().currentPage = k;
    Device().PageShown(k);
}

void PagesRig::ClickControl(int page, const char* name) {
    testsupport::ClickControl(Page(page), QLatin1String(name));
}

}  // namespace k8pages
