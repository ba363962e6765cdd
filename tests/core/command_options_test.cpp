/*
 * Checks that the help text and the manual page carry the whole option table of three programs:
 * each word and option name must turn up in both. The page must also hold its title macro and the
 * version passed in, and no help line may be longer than 80 characters.
 */
#include "core/command_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// In roff source a literal minus is written \-, so the name --a-b has to be looked up in the page
// as \-\-a\-b.
std::string RoffName(const std::string& s) {
    std::string out;
    for (char c : s)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

TEST(CommandOptions, HelpAndManualPageCarryEveryRowOfTheTable) {
    for (const core::ProgramOptions* p :
         {&core::HarrowOptions(), &core::SimulatorOptions(), &core::CtlOptions()}) {
        const std::string help = core::HelpText(*p);
        const std::string man = core::ManPage(*p, "1.2.3");
        for (auto rows : {p->words, p->options}) {
            for (const core::OptionRow& r : rows) {
                EXPECT_NE(help.find(std::string("  ") + r.name), std::string::npos) << r.name;
                EXPECT_NE(man.find(RoffName(r.name)), std::string::npos) << r.name;
            }
        }
        EXPECT_NE(man.find(".TH "), std::string::npos);
        EXPECT_NE(man.find("1.2.3"), std::string::npos);
        // Terminals are 80 columns wide; a wrapped row must not overflow them.
        std::istringstream lines(help);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << line;
    }
}

}  // namespace
