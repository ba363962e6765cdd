// Any bytes as an INI file (config_main.ini, Config_K8.ini, a skin's INI): parsing never
// fails, a written file reads back the same, and a value written is the value read.
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    core::IniFile ini = core::IniFile::Parse(text);
    const std::string once = ini.Serialize();
    if (core::IniFile::Parse(once).Serialize() != once)
        std::abort();
    (void)ini.ReadInteger("Setting", "Language", -1);
    (void)ini.SectionEntries("Setting");
    ini.WriteInteger("Setting", "Language", 3);
    ini.WriteString("Other", "Key", "v");
    const core::IniFile back = core::IniFile::Parse(ini.Serialize());
    if (back.ReadInteger("Setting", "Language", -1) != 3 || back.ReadString("Other", "Key") != "v")
        std::abort();
    return 0;
}
