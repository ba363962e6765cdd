/*
 * Decides whether a profile's linked path and a running process mean the same program.
 * RunningProgram reduces a process to one path, looking through a Wine loader to the .exe in its
 * arguments. LinkedProgramMatches then compares that result with the link, by whole path first and
 * in limited cases by file name alone. No state is kept, and case is ignored by folding one UTF-16
 * unit at a time.
 */
#include "core/program_match.h"

#include <algorithm>
#include <array>

namespace core {
namespace {

char16_t Fold(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    if (c < 0xC0)
        return c;
    // 0xD7 is the multiplication sign amid the Latin-1 capitals, so it has no lower form.
    if (c <= 0xDE)
        return c == 0xD7 ? c : static_cast<char16_t>(c + 32);
    if (c == 0x178)
        return 0xFF;
    // Latin Extended-A: upper and lower forms in pairs (0x139..0x148 and 0x179..0x17E
    // start on the odd unit); the dotted and dotless i stay as they are.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 0 && c != 0x130) ? static_cast<char16_t>(c + 1) : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 1 ? static_cast<char16_t>(c + 1) : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return static_cast<char16_t>(c + 32);
    if (c >= 0x410 && c <= 0x42F)
        return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 80);
    return c;
}

bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

std::u16string_view FileNamePart(std::u16string_view p) {
    // The distance from cut to rend counts the units up to and including the last separator: 2 for
    // "a/b.exe", giving "b.exe", and 0 without a separator, giving the whole text.
    const auto cut = std::find_if(p.rbegin(), p.rend(), IsSeparator);
    return p.substr(static_cast<std::size_t>(p.rend() - cut));
}

bool IsWindowsPath(std::u16string_view p) {
    const bool drive = p.size() >= 3 &&
                       ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z')) &&
                       p[1] == u':' && IsSeparator(p[2]);
    return drive || p.starts_with(u"\\\\");
}

bool EndsWithExe(std::u16string_view p) {
    return p.size() > 4 && EqualIgnoringCase(p.substr(p.size() - 4), u".exe");
}

}  // namespace

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

bool IsWineLoader(std::u16string_view exePath) {
    static constexpr std::array<std::u16string_view, 4> kLoaders = {
        u"wine", u"wine64", u"wine-preloader", u"wine64-preloader"};
    const std::u16string_view name = FileNamePart(exePath);
    return std::find(kLoaders.begin(), kLoaders.end(), name) != kLoaders.end();
}

std::u16string RunningProgram(std::u16string_view exePath,
                              const std::vector<std::u16string>& args) {
    if (!IsWineLoader(exePath))
        return std::u16string(exePath);
    for (const std::u16string& arg : args) {
        if (EndsWithExe(arg))
            return arg;
    }
    // An empty result makes LinkedProgramMatches answer false, so the loader itself does not stand
    // in for its game.
    return {};
}

bool LinkedProgramMatches(std::u16string_view linked, std::u16string_view running) {
    if (linked.empty() || running.empty())
        return false;
    if (EqualIgnoringCase(linked, running))
        return true;
    const bool linkedWindows = IsWindowsPath(linked);
    const bool runningWindows = IsWindowsPath(running);
    const bool bare = std::none_of(running.begin(), running.end(), IsSeparator);
    // Two full paths of the same kind must agree as a whole: C:\A\x.exe does not match C:\B\x.exe.
    // Between C:\A\x.exe and /opt/x.exe the folders cannot be compared, so the names decide.
    const bool acrossSystems =
        linkedWindows != runningWindows && (linked.starts_with(u'/') || running.starts_with(u'/'));
    if (!acrossSystems && !bare)
        return false;
    const std::u16string_view name = FileNamePart(linked);
    // A link that ends in a separator has an empty name and matches nothing here.
    return !name.empty() && EqualIgnoringCase(name, FileNamePart(running));
}

}  // namespace core
