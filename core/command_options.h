#pragma once
// The command lines of harrow800 and harrow800-sim as one table each: --help and the
// manual pages are both written from it, so the two cannot drift apart.
#include <span>
#include <string>
#include <string_view>

namespace core {

struct OptionRow {
    const char* name;   // "--hid-socket", a word ("Hide") or, for files, a path
    const char* value;  // "PATH", or "" when the option takes none
    const char* text;   // one sentence or a few; wrapped by the writers
};

// A section of the manual page of its own ("EXIT STATUS"), paragraphs separated by "\n\n".
struct ManSection {
    const char* heading;
    const char* text;
};

struct ProgramOptions {
    const char* program;
    const char* usage;        // what follows the program name in the synopsis
    const char* summary;      // the manual page's one-line name
    const char* description;  // paragraphs separated by "\n\n"
    std::span<const OptionRow> words;
    std::span<const OptionRow> options;
    const char* closing;  // a last paragraph of --help, also in the manual's description
    std::span<const OptionRow> files;
    std::span<const char* const> seeAlso;  // other programs of section 1
    // The words' headings in --help and in the manual page, when they are not words.
    const char* wordsHelpTitle = "Words (whole and case-sensitive):";
    const char* wordsManTitle = "WORDS";
    std::span<const ManSection> sections = {};  // after the options, before FILES
};

const ProgramOptions& HarrowOptions();
const ProgramOptions& SimulatorOptions();
const ProgramOptions& CtlOptions();

// The --help text, wrapped to 80 columns.
std::string HelpText(const ProgramOptions& program);

// A manual page of section 1 in roff (man macros).
std::string ManPage(const ProgramOptions& program, std::string_view version);

}  // namespace core
