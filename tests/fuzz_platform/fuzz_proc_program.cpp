// Any bytes as what /proc says about a process (its exe link's target and its cmdline)
// and as the program path a profile links. The cmdline is read only for a Wine loader;
// another program is its executable (a replaced file's " (deleted)" dropped); a Wine
// loader's program is one of its arguments or nothing; the matching of a profile's link
// against the result never fails loudly, and a program always matches itself.
//
// Input: lengths E and K, E bytes of the exe target, K bytes of the linked path (UTF-8),
// then the cmdline.
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "core/program_match.h"
#include "platform/system/process_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    auto take = [&in](std::size_t n) {
        n = std::min(n, in.size());
        const std::string_view out = in.substr(0, n);
        in.remove_prefix(n);
        return out;
    };
    const std::string_view lengths = take(2);
    const std::size_t exeLength = lengths.size() > 0 ? static_cast<uint8_t>(lengths[0]) : 0;
    const std::size_t linkLength = lengths.size() > 1 ? static_cast<uint8_t>(lengths[1]) : 0;
    const std::string_view exe = take(exeLength);
    const std::string_view link = take(linkLength);
    const QByteArray target(exe.data(), static_cast<qsizetype>(exe.size()));
    QByteArray cmdline(in.data(), static_cast<qsizetype>(in.size()));

    int reads = 0;
    const std::u16string program = plat::ProgramOfProcessFiles(target, [&] {
        ++reads;
        return cmdline;
    });
    const QByteArray path = plat::ExeLinkPath(target);
    const std::u16string exePath = QString::fromLocal8Bit(path).toStdU16String();
    const bool wine = !path.isEmpty() && core::IsWineLoader(exePath);
    if (reads != (wine ? 1 : 0))
        std::abort();
    if (path.isEmpty() && !program.empty())
        std::abort();
    if (!path.isEmpty() && !wine && program != exePath)
        std::abort();
    if (wine && !program.empty()) {
        const auto args = plat::CommandLineArguments(cmdline);
        if (std::find(args.begin(), args.end(), program) == args.end())
            std::abort();
    }
    if (path.endsWith(" (deleted)") && path.size() == target.size())
        std::abort();

    const std::u16string linked =
        QString::fromUtf8(link.data(), static_cast<qsizetype>(link.size())).toStdU16String();
    core::LinkedProgramMatches(linked, program);
    if (core::LinkedProgramMatches(u"", program) || core::LinkedProgramMatches(linked, u""))
        std::abort();
    if (!program.empty() && !core::LinkedProgramMatches(program, program))
        std::abort();
    return 0;
}
