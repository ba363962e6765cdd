// Export and import of single profiles, and matching a running program to the program
// a profile is linked to.
#include <QString>
#include <algorithm>

#include "core/k8_profile_check.h"
#include "core/language_rows.h"
#include "core/program_match.h"
#include "device/device_k8.h"
#include "host/host_services.h"
#include "platform/system/atomic_file.h"

bool TClassDeviceK8::TransferProfile(bool import, int profile, const QString& path) {
    if (profile < 0 || profile >= core::kK8ProfileCount || path.isEmpty())
        return false;
    const std::filesystem::path file = path.toStdU16String();
    core::ProfileImage& image = Profile(profile);
    if (!import) {
        image.UpdateChecksum();
        plat::WriteFileAtomic(file, image.Encode());
        return true;
    }
    importRefusalRow = 0;
    auto bytes = plat::ReadWholeFile(file, core::ProfileImage::kSize + 1);
    auto loaded = bytes ? core::ProfileImage::FromFileBytes(*bytes) : std::nullopt;
    if (!loaded)
        return false;
    // A right size and checksum do not make a profile: what Apply would write to the
    // mouse must be values the mouse and the pages have.
    if (const auto why = core::ImpossibleProfileValue(*loaded)) {
        DebugLog(QStringLiteral("[K8] import of %1 refused: %2")
                     .arg(path, QString::fromStdString(*why)));
        importRefusalRow = core::kRowDataValidationFailed;
        return false;
    }
    image = *loaded;
    profileLoaded_[static_cast<std::size_t>(profile)] = true;
    RefreshPages();
    return true;
}

bool TClassDeviceK8::IsForeignProfileFile(const QString& path) {
    const std::filesystem::path candidate = path.toStdU16String();
    for (int n = 0; n < core::kK8ProfileCount; ++n) {
        const std::filesystem::path own = ProfileFilePath(n);
        // The text comparison also recognises an own file that does not exist yet, for which
        // equivalent could only report an error.
        if (candidate.native() == own.native())
            return false;
        // Another spelling of the same file ("./", a link) is the same file.
        std::error_code ec;
        if (std::filesystem::equivalent(candidate, own, ec) && !ec)
            return false;
    }
    return true;
}

// Tests just the profile it is given and returns that same index or -1, so a caller looking for a
// match has to go through the profiles itself.
int TClassDeviceK8::FindLinkedProfile(int profile, const char16_t* path) {
    if (profile < 0 || profile >= core::kK8ProfileCount || !path)
        return -1;
    const bool linked = core::LinkedProgramMatches(core::TextOf(Profile(profile).linkedPath),
                                                   std::u16string_view(path));
    return linked ? profile : -1;
}
