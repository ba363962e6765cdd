// Export and import of single profiles, and matching a running program to the program
// a profile is linked to.
#include <QString>
#include <algorithm>

#include "device/device_k8.h"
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
    auto bytes = plat::ReadWholeFile(file, core::ProfileImage::kSize + 1);
    auto loaded = bytes ? core::ProfileImage::FromFileBytes(*bytes) : std::nullopt;
    if (!loaded)
        return false;
    image = *loaded;
    profileLoaded_[static_cast<std::size_t>(profile)] = true;
    RefreshPages();
    return true;
}

bool TClassDeviceK8::IsForeignProfileFile(const QString& path) {
    const std::filesystem::path candidate = path.toStdU16String();
    for (int n = 0; n < core::kK8ProfileCount; ++n) {
        const std::filesystem::path own = ProfileFilePath(n);
        if (candidate.native() == own.native())
            return false;
        // Another spelling of the same file ("./", a link) is the same file.
        std::error_code ec;
        if (std::filesystem::equivalent(candidate, own, ec) && !ec)
            return false;
    }
    return true;
}

namespace {

bool IsWindowsPath(const QString& p) {
    return (p.size() >= 3 && p[0].isLetter() && p[1] == u':' && (p[2] == u'\\' || p[2] == u'/')) ||
           p.startsWith(QStringLiteral("\\\\"));
}

QString FileNamePart(const QString& p) {
    const int cut = std::max(p.lastIndexOf(u'\\'), p.lastIndexOf(u'/'));
    return p.mid(cut + 1);
}

}  // namespace

// A link made on Windows names a Windows path. A program found on this system may come
// with its own path (a native build, or a Wine game whose loader we see) or with the
// Windows path Wine was given: the full paths are compared ignoring case first, and a
// Windows link matches a native path when the file names agree ignoring case.
int TClassDeviceK8::FindLinkedProfile(int profile, const char16_t* path) {
    if (profile < 0 || profile >= core::kK8ProfileCount || !path)
        return -1;
    const QString linked = QString::fromStdU16String(core::TextOf(Profile(profile).linkedPath));
    const QString running = QString::fromUtf16(path);
    if (linked.isEmpty() || running.isEmpty())
        return -1;
    if (linked.compare(running, Qt::CaseInsensitive) == 0)
        return profile;
    if (IsWindowsPath(linked) && running.startsWith(u'/')) {
        const QString name = FileNamePart(linked);
        if (!name.isEmpty() && name.compare(FileNamePart(running), Qt::CaseInsensitive) == 0) {
            return profile;
        }
    }
    return -1;
}
