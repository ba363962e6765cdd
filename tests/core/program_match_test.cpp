/*
 * Checks how a program path stored in a link is compared with a running program, and how that
 * running program is named in the first place. RunningProgram sees through Wine loaders to the
 * Windows program in their arguments, and LinkedProgramMatches then compares paths of either
 * style.
 */
#include <gtest/gtest.h>

#include "core/program_match.h"

namespace core {
namespace {

// For failure messages only; a unit outside ASCII prints as a question mark.
std::string Narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Two paths of the same style must agree in full, ignoring case, also for letters outside ASCII.
// When the styles differ, or one side is a bare file name, the last component decides, including
// its extension. An empty side matches nothing.
TEST(ProgramMatch, LinkedPathAgainstRunningProgram) {
    struct Case {
        std::u16string_view linked, running;
        bool match;
    } cases[] = {
        {u"/tmp/x/game-a", u"/tmp/x/game-a", true},
        {u"/opt/game/run", u"/opt/game/RUN", true},
        {u"/opt/game/run", u"/srv/run", false},
        {u"/opt/game/run", u"/opt/game/run2", false},
        // A Wine game's Windows program against a link made either way.
        {u"C:\\Games\\GameB.exe", u"c:\\games\\gameb.EXE", true},
        {u"/home/ann/.wine/drive_c/Games/GameB.exe", u"C:\\Games\\GameB.exe", true},
        {u"C:\\Games\\GameB.exe", u"/home/ann/.wine/drive_c/Games/gameb.exe", true},
        {u"C:\\Games\\GameB.exe", u"gameb.exe", true},
        // Two Windows paths or two native paths are whole paths: another folder is
        // another program.
        {u"C:\\Games\\Game.exe", u"C:\\Other\\Game.exe", false},
        {u"C:\\Games\\Game.exe", u"/usr/bin/game", false},
        {u"\\\\server\\share\\Game.exe", u"/mnt/share/game.exe", true},
        {u"C:\\Spiele\\\u00C4pfel.exe", u"c:\\spiele\\\u00E4PFEL.EXE", true},
        {u"C:\\\u0418\u0433\u0440\u0430.exe", u"c:\\\u0438\u0433\u0440\u0430.exe", true},
        {u"", u"/usr/bin/game", false},
        {u"/usr/bin/game", u"", false},
        {u"", u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkedProgramMatches(c.linked, c.running), c.match)
            << Narrow(c.linked) << " / " << Narrow(c.running);
}

TEST(ProgramMatch, WineLoadersGiveTheWindowsProgramOfTheirCommandLine) {
    struct Case {
        std::u16string_view exe;
        // The program is not always the first argument: the second loader case has the loader
        // itself there, and its .EXE follows.
        std::vector<std::u16string> args;
        std::u16string_view program;
    } cases[] = {
        {u"/usr/games/game-a", {u"/usr/games/game-a", u"--fullscreen"}, u"/usr/games/game-a"},
        {u"/usr/lib/wine/wine64-preloader",
         {u"C:\\Games\\GameB.exe", u"-dx11"},
         u"C:\\Games\\GameB.exe"},
        {u"/steam/proton/files/bin/wine-preloader",
         {u"/steam/proton/files/bin/wine", u"Z:\\steam\\common\\Game\\GAME.EXE"},
         u"Z:\\steam\\common\\Game\\GAME.EXE"},
        {u"/usr/bin/wine", {u"wine", u"setup.exe"}, u"setup.exe"},
        // Wine's own services name no game.
        {u"/usr/bin/wine64", {u"/usr/bin/wine64"}, u""},
        // A program merely named like the loader's folder is not the loader.
        {u"/opt/wine/game", {u"/opt/wine/game", u"x.exe"}, u"/opt/wine/game"},
        {u"/usr/bin/winecfg", {u"winecfg", u"a.exe"}, u"/usr/bin/winecfg"},
    };
    // A loader without a Windows program gives an empty name, which by the table above matches no
    // link.
    for (const auto& c : cases)
        EXPECT_EQ(RunningProgram(c.exe, c.args), c.program) << Narrow(c.exe);
}

}  // namespace
}  // namespace core
