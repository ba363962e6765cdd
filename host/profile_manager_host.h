#pragma once
// What the profile manager dialog asks of the main window: ShowProfileManager (mode 0
// runs the dialog, 1 commits the exchange record the dialog filled, -1 reloads it from
// the device and commits it) and the import and export of one profile. Without a
// registered host the calls do nothing and ShowProfileManager answers -1.
#include <QRect>
#include <array>
#include <cstdint>

// The profile manager's working record, copied in and out as a whole.
struct ProfileNameTable {
    static constexpr int kProfiles = 5;
    static constexpr int kNameUnits = 21;   // 20 characters and the terminator
    static constexpr int kPathUnits = 521;  // 520 characters and the terminator
    int32_t currentProfile = 0;
    std::array<std::array<char16_t, kNameUnits>, kProfiles> profileName{};
    std::array<std::array<char16_t, kPathUnits>, kProfiles> profileExePath{};
};

class ProfileManagerHost {
public:
    virtual ~ProfileManagerHost() = default;
    // The selected profile, or -1 when nothing was committed.
    virtual int ShowProfileManager(int mode, const QRect& rect) = 0;
    virtual void ImportProfile(int profile) = 0;
    virtual void ExportProfile(int profile) = 0;
};

void SetProfileManagerHost(ProfileManagerHost* host);
ProfileManagerHost* GetProfileManagerHost();
int ShowProfileManager(int mode, const QRect& rect);
