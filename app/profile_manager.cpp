// The profile manager as the main window runs it: the exchange record filled from the
// device, the dialog, and the commit of the names and linked programs.
#include <algorithm>

#include "app/main_host.h"
#include "app/main_window.h"
#include "device/device_base.h"
#include "device/device_registry.h"
#include "dialogs/setting_dialog.h"

namespace {

// Passes the calls of the ProfileManagerHost interface on to the main window. It does not own the
// form, which must outlive it.
class MainProfileManagerHost final : public ProfileManagerHost {
public:
    explicit MainProfileManagerHost(TForm1* form) : form_(form) {}
    int ShowProfileManager(int mode, const QRect& rect) override {
        return form_->ShowProfileManager(mode, rect);
    }
    void ImportProfile(int profile) override { form_->ImportProfile(profile); }
    void ExportProfile(int profile) override { form_->ExportProfile(profile); }

private:
    TForm1* form_;
};

// Clears the whole array first, so no tail of a longer old text remains, and copies at most N - 1
// characters to keep a terminator: with N = 4, "ABCDE" becomes "ABC". A null source leaves the
// text empty.
template <std::size_t N>
void CopyText(std::array<char16_t, N>& to, const char16_t* from) {
    to.fill(u'\0');
    if (from == nullptr)
        return;
    for (std::size_t i = 0; i + 1 < N && from[i] != u'\0'; ++i)
        to[i] = from[i];
}

// Writes all N characters including the zero padding, so the target needs room for N, not just for
// the text.
template <std::size_t N>
void CopyBack(char16_t* to, const std::array<char16_t, N>& from) {
    if (to != nullptr)
        std::copy(from.begin(), from.end(), to);
}

}  // namespace

std::unique_ptr<ProfileManagerHost> MakeMainProfileManagerHost(TForm1* form) {
    return std::make_unique<MainProfileManagerHost>(form);
}

int TForm1::ShowProfileManager(int mode, const QRect& rect) {
    TClassDevice* device = GetCurrentDevice();
    if (device == nullptr)
        return -1;
    ProfileNameTable& table = profileExchange_;
    if (mode < 1) {
        table.currentProfile = std::clamp(device->shownProfile, 0, TClassDevice::kProfileCount - 1);
        for (int j = 0; j < ProfileNameTable::kProfiles; ++j) {
            char16_t* path = nullptr;
            const char16_t* name = device->GetProfileName(j, &path);
            CopyText(table.profileName[static_cast<std::size_t>(j)], name);
            CopyText(table.profileExePath[static_cast<std::size_t>(j)], path);
        }
    }
    if (mode == 0) {
        if (formEdit_ == nullptr)
            return -1;
        const int result = formEdit_->ExecuteProfiles(
            QStringLiteral("skin_profile_manager.ini"), table, rect.left(), rect.top(),
            rect.left() + rect.width(), rect.top() + rect.height());
        if (result != 1)
            return -1;
    }
    for (int j = 0; j < ProfileNameTable::kProfiles; ++j) {
        char16_t* path = nullptr;
        char16_t* name = device->GetProfileName(j, &path);
        CopyBack(name, table.profileName[static_cast<std::size_t>(j)]);
        CopyBack(path, table.profileExePath[static_cast<std::size_t>(j)]);
    }
    RefreshProfileSelect();
    SelectProfile(table.currentProfile, -1);
    // Names and links live in the profile files: they go there now, or hiding the window
    // (which reloads the files) would drop them. The mouse and the other edits of the
    // profiles wait for "Apply".
    if (mode >= 0)
        device->SaveProfileNames();
    UpdateProgramWatcher();
    return table.currentProfile;
}
