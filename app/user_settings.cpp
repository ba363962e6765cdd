// The settings files of the main window: the language setting and their deletion.
#include <iterator>
#include <system_error>

#include "app/main_window.h"
#include "core/ini_file.h"
#include "platform/system/atomic_file.h"

namespace {
// Looks up one integer in an INI file under the folder the caller passes in, and lists or deletes
// a fixed set of files there; one array feeds both the list and the deletion.
constexpr const char* kMainConfigFile = "config_main.ini";
constexpr const char* kSection = "Setting";
constexpr const char* kLanguageKey = "Language";
constexpr const char* kMainSettingsFiles[] = {"config_main.ini", "lightSyncData.bin",
                                              "customDefineColor.txt", "macro.kiv"};
}  // namespace

int ReadLanguageSetting(const std::filesystem::path& configDir) {
    const auto path = configDir / kMainConfigFile;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return -1;
    // A file that exists but cannot be read is left alone.
    const auto text = plat::ReadTextFile(path);
    if (!text)
        return -1;
    core::IniFile ini = core::IniFile::Parse(*text);
    const auto value = ini.Read(kSection, kLanguageKey);
    // A missing or empty value is stored as -1, so once that write succeeds later calls find a
    // value and skip this branch.
    if (!value || value->empty()) {
        ini.WriteInteger(kSection, kLanguageKey, -1);
        plat::WriteFileAtomic(path, ini.Serialize());
        return -1;
    }
    return ini.ReadInteger(kSection, kLanguageKey, -1);
}

std::vector<std::string> MainSettingsFileNames() {
    return {std::begin(kMainSettingsFiles), std::end(kMainSettingsFiles)};
}

void DeleteMainSettingsFiles(const std::filesystem::path& configDir) {
    for (const char* name : kMainSettingsFiles) {
        // The error_code overload doesn't throw on a failed removal, so the loop still reaches the
        // remaining names.
        std::error_code ec;
        std::filesystem::remove(configDir / name, ec);
    }
}

void RemoveFolderIfEmpty(const std::filesystem::path& configDir) {
    std::error_code ec;
    // is_empty also accepts a zero-length regular file, hence the directory test first. remove
    // isn't recursive: a file created after the check makes it fail, not lose data.
    if (std::filesystem::is_directory(configDir, ec) && std::filesystem::is_empty(configDir, ec) &&
        !ec)
        std::filesystem::remove(configDir, ec);
}
