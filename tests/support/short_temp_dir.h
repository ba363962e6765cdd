#pragma once
// A fresh folder with a short path: socket paths inside it must stay under the 108-byte
// limit of a Unix socket address.
#include <stdlib.h>

#include <filesystem>
#include <string>

inline std::filesystem::path ShortTempDir() {
    std::string templ = "/tmp/h8-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr)
        return {};
    return templ;
}
