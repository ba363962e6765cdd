// The five profiles in memory and in their files, the active profile setting, the
// accessors through which pages and dialogs reach a profile's parts.
#include <QString>
#include <charconv>
#include <string_view>
#include <system_error>

#include "core/ini_file.h"
#include "device/device_k8.h"
#include "host/host_services.h"
#include "platform/system/atomic_file.h"

namespace {

constexpr const char* kIniName = "Config_K8.ini";
constexpr const char* kSection = "Setting";
constexpr const char* kKey = "ActiveProfile";

// An index of -1 runs f for every profile in ascending order. An index inside the range runs it
// once, and anything else, such as -2 or 5, does nothing and reports nothing.
template <typename F>
void ForProfiles(int index, F&& f) {
    if (index == -1) {
        for (int n = 0; n < core::kK8ProfileCount; ++n)
            f(n);
    } else if (index >= 0 && index < core::kK8ProfileCount) {
        f(index);
    }
}

}  // namespace

// An index outside the range gives the configuration folder itself, not an empty path.
std::filesystem::path TClassDeviceK8::ProfileFilePath(int n) const {
    std::filesystem::path folder = GetConfigPath();
    if (n < 0 || n >= core::kK8ProfileCount)
        return folder;
    return folder / core::ProfileFileName(n);
}

std::filesystem::path TClassDeviceK8::ConfigIniPath() const {
    return GetConfigPath() / kIniName;
}

// Replaces what memory holds, so unsaved edits of the profiles read here are lost. A profile whose
// file is missing or not accepted becomes its default, and that default is written to disk at
// once.
void TClassDeviceK8::LoadProfiles(int index) {
    ForProfiles(index, [this](int n) {
        auto bytes = plat::ReadWholeFile(ProfileFilePath(n), core::ProfileImage::kSize + 1);
        auto image = bytes ? core::ProfileImage::FromFileBytes(*bytes) : std::nullopt;
        if (image) {
            Profile(n) = *image;
            profileLoaded_[static_cast<std::size_t>(n)] = true;
        } else {
            DefaultProfile(n);
            SaveProfiles(n);
        }
    });
    // The mirror follows the active profile whichever index was loaded. WriteDevice compares
    // against it to choose the blocks to send, until ReadDeviceSettings puts the mouse's own data
    // there.
    const core::ProfileImage& active = Profile(activeProfile);
    DeviceMirror().settings = active.settings.Encode();
    DeviceMirror().keyArea = core::EncodeKeyArea(active.keyArea);
}

void TClassDeviceK8::SaveProfiles(int index) {
    std::error_code ec;
    std::filesystem::create_directories(GetConfigPath(), ec);
    ForProfiles(index, [this](int n) {
        // A profile that was neither loaded nor set to its default has nothing worth keeping in
        // memory; writing it would overwrite a good file.
        if (!profileLoaded_[static_cast<std::size_t>(n)])
            return;
        core::ProfileImage& image = Profile(n);
        image.UpdateChecksum();
        const auto bytes = image.Encode();
        if (!plat::WriteFileAtomic(ProfileFilePath(n), bytes)) {
            DebugLog(QStringLiteral("[K8] cannot write %1")
                         .arg(QString::fromStdString(ProfileFilePath(n).string())));
        }
    });
}

// Changes memory only. Setting the loaded flag is what lets a later SaveProfiles write the default
// out.
void TClassDeviceK8::DefaultProfile(int index) {
    ForProfiles(index, [this](int n) {
        Profile(n) = core::ProfileImage::Default(n);
        profileLoaded_[static_cast<std::size_t>(n)] = true;
    });
}

// A negative number stands for the shown profile. The setting is written even when the number
// stays the same, but the callback runs only on a real change, and by then activeProfile already
// has the new value.
void TClassDeviceK8::SetActiveProfile(int profile) {
    if (profile < 0)
        profile = shownProfile;
    if (profile >= core::kK8ProfileCount)
        return;
    const bool changed = activeProfile != profile;
    activeProfile = profile;
    WriteActiveProfileSetting();
    if (changed && OnActiveProfileChanged)
        OnActiveProfileChanged(profile);
}

int TClassDeviceK8::ReadActiveProfileSetting() {
    const auto path = ConfigIniPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return 0;
    auto text = plat::ReadTextFile(path);
    if (!text)
        return 0;  // unreadable: keep the file and its other keys as they are
    core::IniFile ini = core::IniFile::Parse(*text);
    const auto value = ini.Read(kSection, kKey);
    // A missing or empty key is put into the file as "0", while a malformed number is read as 0
    // and left in the file as it is.
    if (!value || value->empty()) {
        ini.WriteString(kSection, kKey, "0");
        plat::WriteFileAtomic(path, ini.Serialize());
        return 0;
    }
    // Only a whole number counts: "2x", "1.5" or a value beyond int are taken as 0.
    int n = 0;
    const std::string_view digits = *value;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // For "2x" the conversion succeeds with n = 2 but stops at the x, so the end pointer must be
    // checked as well as the error code. "7" passes both checks and is turned into 0 by the range
    // check.
    if (parsed.ec != std::errc{} || parsed.ptr != digits.data() + digits.size())
        return 0;
    return (n >= 0 && n < core::kK8ProfileCount) ? n : 0;
}

void TClassDeviceK8::WriteActiveProfileSetting() {
    const auto path = ConfigIniPath();
    auto text = plat::ReadTextFile(path);
    std::error_code existsError;
    if (!text && std::filesystem::exists(path, existsError))
        return;  // unreadable: do not replace it with a file that has only our key
    // Starting from the file's present text keeps its other keys; a file that does not exist yet
    // starts from empty text.
    core::IniFile ini = core::IniFile::Parse(text.value_or(std::string()));
    ini.WriteString(kSection, kKey, std::to_string(activeProfile));
    std::error_code ec;
    std::filesystem::create_directories(GetConfigPath(), ec);
    plat::WriteFileAtomic(path, ini.Serialize());
}

// With profile 2 shown, -1 gives 2, 4 stays 4 and 5 gives -1, which the accessors below treat as a
// refusal.
int TClassDeviceK8::ProfileArg(int profile, int shown) {
    if (profile < 0)
        return shown;
    return profile < core::kK8ProfileCount ? profile : -1;
}

// The pointer leads into the profile in memory, so writing through it edits the profile directly.
// The edit reaches the file only with a later save.
core::MacroRecord* TClassDeviceK8::GetButtonRecord(int key, int profile) {
    const int p = ProfileArg(profile, shownProfile);
    if (p < 0 || key < 0 || key >= core::kK8KeyCount)
        return nullptr;
    return &Profile(p).records[key];
}

char16_t* TClassDeviceK8::GetLaunchPath(int key, uint8_t* outKey, int profile) {
    const int p = ProfileArg(profile, shownProfile);
    if (p < 0 || key < 0 || key >= core::kK8KeyCount)
        return nullptr;
    // The key is handed back only on success; after a null result the caller's variable still has
    // its old value.
    if (outKey)
        *outKey = static_cast<uint8_t>(key);
    return Profile(p).launchPaths[key].data();
}

char16_t* TClassDeviceK8::GetSendText(int key, uint8_t* outKey, int profile) {
    const int p = ProfileArg(profile, shownProfile);
    if (p < 0 || key < 0 || key >= core::kK8KeyCount)
        return nullptr;
    if (outKey)
        *outKey = static_cast<uint8_t>(key);
    return Profile(p).sendTexts[key].data();
}

// Stores names and linked programs without storing other pending edits: the rest of each image
// comes from the file as it stands, not from memory.
void TClassDeviceK8::SaveProfileNames() {
    for (int n = 0; n < core::kK8ProfileCount; ++n) {
        if (!profileLoaded_[static_cast<std::size_t>(n)])
            continue;
        auto bytes = plat::ReadWholeFile(ProfileFilePath(n), core::ProfileImage::kSize + 1);
        auto stored = bytes ? core::ProfileImage::FromFileBytes(*bytes) : std::nullopt;
        // Without a valid file the profile in memory is what the file should hold.
        core::ProfileImage image = stored ? *stored : Profile(n);
        image.name = Profile(n).name;
        image.linkedPath = Profile(n).linkedPath;
        image.UpdateChecksum();
        if (!plat::WriteFileAtomic(ProfileFilePath(n), image.Encode())) {
            DebugLog(QStringLiteral("[K8] cannot write %1")
                         .arg(QString::fromStdString(ProfileFilePath(n).string())));
        }
    }
}

char16_t* TClassDeviceK8::GetProfileName(int profile, char16_t** outLinkedPath) {
    const int p = ProfileArg(profile, shownProfile);
    if (p < 0) {
        if (outLinkedPath)
            *outLinkedPath = nullptr;
        return nullptr;
    }
    if (outLinkedPath)
        *outLinkedPath = Profile(p).linkedPath.data();
    return Profile(p).name.data();
}

// The default must be in memory before the pages are redrawn and the mouse is written. Force sends
// every block even where the mirror already matches, and WriteDevice also makes this profile
// active and saves it.
void TClassDeviceK8::ResetShownProfile() {
    DefaultProfile(shownProfile);
    RefreshPages();
    WriteDevice(true, true);
}

std::vector<std::string> TClassDeviceK8::OwnFileNames() {
    std::vector<std::string> names{kIniName};
    for (int n = 0; n < core::kK8ProfileCount; ++n)
        names.push_back(core::ProfileFileName(n));
    return names;
}

// The folder and files under other names stay. A file that is already gone is no error, since the
// result of each removal is ignored.
void TClassDeviceK8::DeleteOwnFiles() {
    for (const std::string& name : OwnFileNames()) {
        std::error_code ec;
        std::filesystem::remove(GetConfigPath() / name, ec);
    }
}
