/*
 * Holds the usage data of three command-line programs and lays it out in two forms, plain help and
 * manual page source. Each program is one constant ProgramOptions that refers to constant tables
 * of rows. HelpText wraps these to 80 columns through AppendParagraphs and AppendRows; ManPage
 * sends the same rows through the roff helpers and leaves line filling to the formatter. Both
 * build a fresh string from constant data, so calls share no state and may come in any order.
 */
#include "core/command_options.h"

#include <algorithm>

namespace core {

namespace {

// A row is name, value, text. An empty value means the word takes none; it must be "" and not
// null, since the first character is read to test for it. The usage string of kHarrow lists these
// words by hand, so a new one has to be added there too.
constexpr OptionRow kHarrowWords[] = {
    {"Hide", "", "do not show the window when the mouse is first found"},
    {"Demo", "", "run with a virtual device, without hardware"},
    {"Beta", "", "offer beta updates"},
    {"Destroy", "", "end the running instance and exit"},
    {"DestroyDelete", "", "with Destroy: the running instance deletes its settings"},
};

// Adjacent string literals join with nothing between them, so each part of a split text carries
// its own space at the break.
constexpr OptionRow kHarrowOptionRows[] = {
    {"--simulate", "",
     "use a built-in simulated mouse and receiver; like a real mouse it keeps what is applied, "
     "in $XDG_STATE_HOME/harrow800/simulated-mouse.bin (~/.local/state when XDG_STATE_HOME is "
     "unset)"},
    {"--sim-memory", "FILE", "keep the simulated mouse's memory in FILE instead"},
    {"--hid-socket", "PATH", "use the HID bus served on the Unix socket PATH"},
    {"--config-dir", "DIR", "settings folder (default $XDG_CONFIG_HOME/harrow800/config)"},
    {"--data-dir", "DIR",
     "skins, icons and firmware (default share/harrow800 beside the program's bin folder)"},
    {"--help", "", "show this text and exit"},
    {"--version", "", "show the version and exit"},
};

// Printed by ManPage only; HelpText leaves the file list out.
constexpr OptionRow kHarrowFiles[] = {
    {"$XDG_CONFIG_HOME/harrow800/config/", "",
     "the settings, profiles and macros (~/.config when XDG_CONFIG_HOME is unset)"},
    {"$XDG_CONFIG_HOME/autostart/harrow800.desktop", "",
     "present while \"Start with the desktop\" is checked in the tray menu"},
    {"/usr/share/harrow800/", "",
     "the data folder of a packaged install: skins, tray icons and the manual"},
    {"/lib/udev/rules.d/70-harrow800.rules", "",
     "gives the user at the seat access to the mouse and the receiver"},
};

constexpr const char* kHarrowSeeAlso[] = {"harrow800-sim"};

// The values are positional and must follow the member order of ProgramOptions. The section titles
// and extra sections at its end are not given here and keep the struct's defaults. In the
// description a blank line ("\n\n") starts a new paragraph in both outputs.
constexpr ProgramOptions kHarrow = {
    "harrow800",
    "[options] [Hide] [Demo] [Beta] [Destroy [DestroyDelete]]",
    "configuration utility for the K8 mouse",
    "Configuration utility for the K8 mouse and its wireless receiver. One instance runs "
    "per user; a second start shows its window, or ends it with Destroy.\n\n"
    "With HARROW_DEBUG=1 in the environment the debug log is copied to stderr.",
    kHarrowWords,
    kHarrowOptionRows,
    "Options take their value, a file or folder name that may not be empty, as the next "
    "argument or after '='. Other arguments are "
    "ignored.",
    kHarrowFiles,
    kHarrowSeeAlso,
};

constexpr OptionRow kSimOptionRows[] = {
    {"--socket", "PATH", "serve the HID bus on the Unix socket PATH (required)"},
    {"--memory", "FILE",
     "start the mouse from FILE (factory memory when it is missing or damaged) and keep what "
     "is written to it there"},
    {"--help", "", "show this text and exit"},
};

constexpr const char* kSimSeeAlso[] = {"harrow800"};

// The empty members switch parts off: no words and no files means no heading for them, and an
// empty closing text adds no paragraph.
constexpr ProgramOptions kSim = {
    "harrow800-sim",
    "--socket PATH [--memory FILE]",
    "simulated K8 mouse and receiver on a HID socket",
    "Serves the simulated K8 mouse and receiver on the Unix socket PATH, for harrow800 "
    "--hid-socket PATH and for tests.\n\n"
    "Commands on standard input, one a line: plug, unplug, quit, or a command for the "
    "models.",
    {},
    kSimOptionRows,
    "",
    {},
    kSimSeeAlso,
};

// A name may hold a space, as "set dpi" does: it is printed as one label. A row that points to a
// section, such as BUTTON FUNCTIONS, names a heading of kCtlSections, so the two have to be
// renamed together.
constexpr OptionRow kCtlCommands[] = {
    {"list", "", "the mice that are connected: name, model, connection, firmware, battery"},
    {"show", "[--profile N] [--json]",
     "the profiles and the settings of profile N (default: the one the window shows)"},
    {"set dpi", "STAGE VALUE",
     "DPI stage 1-5 to VALUE, 200-26000 in steps of 200; with --color RRGGBB, --enable, "
     "--disable and --current (makes it the stage in use)"},
    {"set rate", "HZ", "the report rate: 1000, 2000, 4000 or 8000"},
    {"set light", "EFFECT",
     "the lighting effect: streamer, fade, marquee, breathe, dpi-breathe, steady, dpi or off; "
     "with --color RRGGBB or multi, --speed 0-3 and --brightness 0-3"},
    {"set button", "N FUNCTION",
     "the function of button N (the number the Assignment page shows beside it); see BUTTON "
     "FUNCTIONS"},
    {"profile", "N", "make profile N (1-5) the mouse's active profile"},
    {"export", "N FILE", "write profile N to FILE (a .K8 profile file)"},
    {"import", "N FILE", "read profile N from FILE"},
    {"reset", "N", "give profile N its factory settings"},
    {"firmware", "FILE",
     "update the mouse's firmware from FILE, with a progress line on a terminal; every check "
     "of the file runs before anything is written"},
};

// The ranges and defaults quoted in these rows are plain text. Changing one here changes the
// documentation only, not what a program accepts.
constexpr OptionRow kCtlOptionRows[] = {
    {"--no-apply", "",
     "leave a set, import or reset in the running window's shown profile, not written to the "
     "mouse (the window's \"SAVE\" writes it); without the program, in the profile file only"},
    {"--json", "", "list and show print JSON (see JSON OUTPUT)"},
    {"--profile", "N", "the profile show describes"},
    {"--color", "RRGGBB", "a colour in hexadecimal, for set dpi and set light"},
    {"--speed", "N", "the lighting speed, 0-3"},
    {"--brightness", "N", "the lighting brightness, 0-3"},
    {"--enable", "", "set dpi: the stage is one the DPI button steps through"},
    {"--disable", "", "set dpi: the stage is skipped (not the one in use)"},
    {"--current", "", "set dpi: the stage becomes the one in use"},
    {"--simulate", "", "without harrow800 running: the simulated mouse, as harrow800 --simulate"},
    {"--sim-memory", "FILE", "the simulated mouse's memory file, as harrow800 takes it"},
    {"--hid-socket", "PATH", "without harrow800 running: the HID bus served on PATH"},
    {"--config-dir", "DIR", "settings folder (default $XDG_CONFIG_HOME/harrow800/config)"},
    {"--data-dir", "DIR", "data folder (the firmware files)"},
    {"--names", "KIND",
     "print the names a command takes, one a line, and exit: commands, effects, functions, "
     "keys, rates or profiles"},
    {"--help", "", "show this text and exit"},
    {"--version", "", "show the version and exit"},
};

// These longer texts appear in the manual page only, in this order, between the options and the
// files. Inside a text "\n\n" starts a new paragraph.
constexpr ManSection kCtlSections[] = {
    {"BUTTON FUNCTIONS",
     "A catalogue name as the button menu offers it (Copy, Paste, MouseBtnLeft, VolInc, "
     "DpiCycle, ...; harrow800ctl --names functions lists them); \"key NAME\" for one key "
     "(F5, Esc, A; --names keys); \"combo Ctrl+Shift+F5\" for a key with Ctrl, Shift, Alt "
     "and Win; \"macro NAME\" for a macro of the macro manager; \"launch PATH\" to start a "
     "program; \"text STRING\" to type a text; \"off\". Some other button always keeps the "
     "left click, as on the Assignment page. show names each button's function in the same "
     "form."},
    {"THE RUNNING PROGRAM",
     "While harrow800 runs, every command goes through its interface on the session bus "
     "(service org.harrow800.harrow800, objects /org/harrow800/harrow800 and "
     "/org/harrow800/harrow800/deviceN, interfaces org.harrow800.harrow800.Manager and "
     "org.harrow800.harrow800.Device), so one program talks to the mouse: the window's pages, "
     "its tray and the profile files follow the change, and a change is refused while the "
     "window has a dialog open, is busy with the mouse or updates its firmware. Only the "
     "session's own user may call it.\n\n"
     "Without it harrow800ctl opens the mouse itself and saves the profile files as harrow800 "
     "does, holding harrow800's single-instance lock meanwhile: a harrow800 started then "
     "says so and ends."},
    {"JSON OUTPUT",
     "list: {\"devices\": [DEVICE]}. show: {\"device\": DEVICE, \"profiles\": [{\"number\", "
     "\"name\", \"program\", \"active\", \"shown\"}], \"profile\": PROFILE}.\n\n"
     "DEVICE: \"name\", \"model\", \"connection\" (wired, wireless, absent or demo), "
     "\"battery\" (percent or null), \"firmware\" (\"0.18\" or null), \"update_waiting\", "
     "\"active_profile\", \"shown_profile\" (1-5), \"path\" (list only: its bus object).\n\n"
     "PROFILE: \"number\", \"name\", \"program\" (the linked program or \"\"), "
     "\"report_rate\" (Hz), \"dpi_stage\" (1-5, in use), \"dpi_stages\": [{\"stage\", "
     "\"dpi\", \"enabled\", \"color\"}], \"light\": {\"on\", \"effect\", "
     "\"effect_caption\", \"color\", \"multicolor\", \"speed\", \"brightness\"}, "
     "\"buttons\": [{\"button\" (1-8), \"function\" (as set button takes it), \"caption\" "
     "(as the page shows it)}], \"compound_key\". Colours are RRGGBB in lower case. Keys are "
     "only ever added."},
    {"EXIT STATUS",
     "0 done; 1 usage (an unknown name lists the valid ones, a value out of range names the "
     "range); 2 no mouse, or the mouse is busy (a firmware update, a dialog of harrow800, "
     "another writer); 3 the mouse refused the write."},
};

constexpr OptionRow kCtlFiles[] = {
    {"$XDG_CONFIG_HOME/harrow800/config/", "",
     "the profiles (Default1.K8 ...), Config_K8.ini and macro.kiv, shared with harrow800"},
    {"/usr/share/bash-completion/completions/harrow800ctl", "",
     "completion of commands, effects, functions and profile numbers"},
};

constexpr const char* kCtlSeeAlso[] = {"harrow800"};

// Unlike the other two programs this one gives its own titles for the word table, "Commands:" for
// the help and "COMMANDS" for the manual page, because its rows are commands and not bare words.
constexpr ProgramOptions kCtl = {
    "harrow800ctl",
    "[options] command [arguments]",
    "list, show and set what the K8 mouse stores",
    "Lists the K8 mice, shows a profile's settings and changes them: DPI stages, report rate, "
    "lighting, button functions, the active profile, profile files and the firmware. Each "
    "set, profile, import and reset takes effect at once: the mouse is written and the "
    "profile files saved, as the window's \"SAVE\" does. A change goes to the profile the "
    "window shows (the active one while its window is closed), as a change on its pages "
    "does. A mouse on its wireless receiver is listed with its battery level; its settings "
    "change over the cable.\n\n"
    "Plain output uses the window's captions in its language (config_main.ini, else the "
    "system's).",
    kCtlCommands,
    kCtlOptionRows,
    "Options may stand anywhere and take their value as the next argument or after '='.",
    kCtlFiles,
    kCtlSeeAlso,
    "Commands:",
    "COMMANDS",
    kCtlSections,
};

// Gives "--config-dir DIR" for a row with a value and just "--help" for one without. AppendRows
// both measures and prints this label, so the two always agree.
std::string OptionLabel(const OptionRow& row) {
    std::string label = row.name;
    if (row.value[0] != '\0')
        label += std::string(" ") + row.value;
    return label;
}

// Words of text laid into lines of at most width columns after indent spaces; the first
// line continues whatever the caller already wrote (first is its column).
void AppendWrapped(std::string& out, std::string_view text, std::size_t first, std::size_t indent,
                   std::size_t width = 80) {
    // Columns are counted in bytes, which equals what is seen as long as the texts are ASCII.
    std::size_t column = first;
    bool lineEmpty = true;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        std::size_t end = text.find(' ', i);
        if (end == std::string_view::npos)
            end = text.size();
        // Only trailing spaces, or nothing at all, were left: the skip above ran to the end of the
        // text.
        if (end == i)
            break;
        const std::string_view word = text.substr(i, end - i);
        // The 1 is the space before the word. At column 75 a word of 4 still fits (75 + 1 + 4 =
        // 80), while one of 5 moves to the next line. The lineEmpty test lets a word wider than
        // the whole line stand alone and run over, instead of adding empty lines before it.
        if (!lineEmpty && column + 1 + word.size() > width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
        i = end;
    }
    // The line is ended even when the text was empty, so callers add a newline of their own only
    // where they want a blank line.
    out += '\n';
}

void AppendParagraphs(std::string& out, std::string_view text) {
    std::size_t start = 0;
    // The end is included so that an empty text still makes one pass and gives one empty line. For
    // "ab\n\ncd" start goes 0, 4, 8, and 8 is past the size of 6, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find("\n\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        // A start above 0 means a paragraph came before, so a blank line separates the two.
        if (start > 0)
            out += '\n';
        AppendWrapped(out, text.substr(start, end - start), 0, 0);
        start = end + 2;
    }
}

// Two passes: the first finds the widest label, the second prints the rows with their texts lined
// up behind it. An empty table prints nothing, not even its heading.
void AppendRows(std::string& out, const char* heading, std::span<const OptionRow> rows) {
    if (rows.empty())
        return;
    std::size_t labelWidth = 0;
    for (const OptionRow& r : rows)
        labelWidth = std::max(labelWidth, OptionLabel(r).size());
    // Two spaces before the label and at least three after it. With "DestroyDelete" (13) as the
    // widest, texts start at column 18, and "Hide" is padded with 18 - 2 - 4 = 12 spaces.
    const std::size_t indent = 2 + labelWidth + 3;
    out += '\n';
    out += heading;
    out += '\n';
    for (const OptionRow& r : rows) {
        const std::string label = OptionLabel(r);
        out += "  " + label;
        out.append(indent - 2 - label.size(), ' ');
        // The label and its padding already fill the first line up to indent, so the same number
        // serves as the starting column and as the margin of the lines that follow.
        AppendWrapped(out, r.text, indent, indent);
    }
}

// Text for roff: hyphens stay hyphens (not dashes), backslashes are printed, and a line
// never starts with a control character.
std::string Roff(std::string_view text) {
    // One pass over the characters, so the backslashes put in here are not escaped a second time.
    // "--sim-memory" becomes "\-\-sim\-memory".
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // "\&" prints nothing but keeps the dot or quote from being read as a request. Only the first
    // character is checked, so the argument should be a single line.
    if (!out.empty() && (out.front() == '.' || out.front() == '\''))
        out.insert(0, "\\&");
    return out;
}

// Splits at "\n\n" just as AppendParagraphs does, but writes each paragraph as one long line for
// the formatter to fill.
void AppendRoffParagraphs(std::string& out, std::string_view text) {
    std::size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        std::size_t end = text.find("\n\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        // The section heading before it already begins a paragraph, so .PP goes between paragraphs
        // only.
        if (!first)
            out += ".PP\n";
        out += Roff(text.substr(start, end - start)) + "\n";
        first = false;
        start = end + 2;
    }
}

// Each row becomes a tagged paragraph: .TP takes the next line as the tag and the text after it as
// the indented body. italicName matters only for rows without a value; the file table uses it.
void AppendRoffRows(std::string& out, const char* heading, std::span<const OptionRow> rows,
                    bool italicName) {
    if (rows.empty())
        return;
    out += std::string(".SH ") + heading + "\n";
    for (const OptionRow& r : rows) {
        out += ".TP\n";
        // .BI sets its arguments in bold and italic by turns and joins them without a gap, so the
        // space after the name is inside the first pair of quotes. The quotes also hold a value of
        // several words together, which means that neither name nor value may contain a double
        // quote.
        if (r.value[0] != '\0')
            out += ".BI \"" + Roff(r.name) + " \" \"" + Roff(r.value) + "\"\n";
        else
            out += std::string(italicName ? ".I " : ".B ") + Roff(r.name) + "\n";
        out += Roff(r.text) + "\n";
    }
}

// Changes ASCII letters only and does not depend on the locale; digits and hyphens stay as they
// are.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

// The reference stays valid for the whole run, as the data and the tables it points to are
// constants with static storage.
const ProgramOptions& HarrowOptions() {
    return kHarrow;
}

const ProgramOptions& SimulatorOptions() {
    return kSim;
}

const ProgramOptions& CtlOptions() {
    return kCtl;
}

// Takes only part of the data: summary, sections, files and the see-also list are left to ManPage.
std::string HelpText(const ProgramOptions& program) {
    std::string out = std::string("Usage: ") + program.program + " " + program.usage + "\n\n";
    AppendParagraphs(out, program.description);
    AppendRows(out, program.wordsHelpTitle, program.words);
    AppendRows(out, "Options:", program.options);
    // AppendWrapped ends its own line but puts none before it, so the blank line above the closing
    // text is added here.
    if (program.closing[0] != '\0') {
        out += '\n';
        AppendWrapped(out, program.closing, 0, 0);
    }
    return out;
}

// The order of the appends is the order of the sections on the page. Every text from the tables
// passes through Roff or a helper that calls it, except the headings, which are written as they
// stand.
std::string ManPage(const ProgramOptions& program, std::string_view version) {
    std::string out;
    // Upper runs before Roff, so it cannot change the letter of an escape such as "\e". The empty
    // third argument is the page's date field, and .nh turns hyphenation off so that option names
    // are not split at line ends.
    out += ".TH " + Roff(Upper(program.program)) + " 1 \"\" \"" + Roff(program.program) + " " +
           Roff(version) + "\" \"User Commands\"\n.nh\n";
    // The form "name \- summary" on one line is what whatis and apropos read for their index.
    out += ".SH NAME\n" + Roff(program.program) + " \\- " + Roff(program.summary) + "\n";
    out += ".SH SYNOPSIS\n.B " + Roff(program.program) + "\n" + Roff(program.usage) + "\n";
    out += ".SH DESCRIPTION\n";
    AppendRoffParagraphs(out, program.description);
    // The closing remark about options continues the DESCRIPTION section, so it has to come before
    // the next .SH.
    if (program.closing[0] != '\0')
        out += ".PP\n" + Roff(program.closing) + "\n";
    AppendRoffRows(out, program.wordsManTitle, program.words, false);
    AppendRoffRows(out, "OPTIONS", program.options, false);
    for (const ManSection& section : program.sections) {
        out += std::string(".SH \"") + section.heading + "\"\n";
        AppendRoffParagraphs(out, section.text);
    }
    AppendRoffRows(out, "FILES", program.files, true);
    if (!program.seeAlso.empty()) {
        out += ".SH \"SEE ALSO\"\n";
        // .BR joins a bold name and a roman "(1)" without a space, giving "harrow800(1)". The
        // comma follows each entry but the last.
        for (std::size_t i = 0; i < program.seeAlso.size(); ++i)
            out += ".BR " + Roff(program.seeAlso[i]) + " (1)" +
                   (i + 1 < program.seeAlso.size() ? "," : "") + "\n";
    }
    return out;
}

}  // namespace core
