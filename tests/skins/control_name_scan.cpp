/*
 * Breaks C++ source into a flat token list and finds control names by looking at the brackets and
 * punctuation around string literals, with no real parsing. NameTakingFunctions reads declarations
 * with regular expressions, and its map from functions to argument positions is what
 * ScanControlNames needs to judge calls. The scan makes several passes over the same tokens and
 * shares a set of literals taken so far, so the order of the passes matters: the one for
 * conditional branches builds on what earlier ones took. Matches tells whether a use fits a list
 * of names.
 */
#include "tests/skins/control_name_scan.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace names_scan {
namespace {

struct Token {
    // Other holds words that begin with a digit, so that 80 is not taken for an identifier.
    enum Kind { Ident, String, Punct, Other } kind;
    std::string text;  // an identifier with its "::" qualifiers; a literal's contents
    int line;
};

// Identifiers (qualified), string literals, one- or two-character punctuation; comments,
// character literals and preprocessor lines are skipped.
std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> out;
    int line = 1;
    std::size_t i = 0;
    bool lineStart = true;
    const auto isIdent = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            ++line, ++i, lineStart = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
            continue;
        }
        // Spaces leave lineStart set, so an indented directive is skipped too, while a # after
        // other code on the line becomes punctuation.
        if (lineStart && c == '#') {
            while (i < s.size() && s[i] != '\n')
                i += s[i] == '\\' && i + 1 < s.size() ? 2 : 1;
            continue;
        }
        lineStart = false;
        // compare shortens its range at the end of the text, so the last character needs no length
        // check here or below.
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            const std::size_t end = s.find("*/", i + 2);
            const std::size_t stop = end == std::string_view::npos ? s.size() : end + 2;
            // The main loop never sees the newlines inside the comment, so they are counted here
            // to keep later line numbers right.
            line += static_cast<int>(std::count(s.begin() + i, s.begin() + stop, '\n'));
            i = stop;
            continue;
        }
        if (c == '"' || c == '\'') {
            std::string text;
            std::size_t j = i + 1;
            while (j < s.size() && s[j] != c && s[j] != '\n') {
                if (s[j] == '\\' && j + 1 < s.size()) {
                    // The escaped character is kept without its backslash, so \" puts a quote into
                    // the text and does not end the literal.
                    text += s[j + 1] == '\\' ? "\\" : std::string(1, s[j + 1]);
                    j += 2;
                    continue;
                }
                text += s[j++];
            }
            if (c == '"') {
                // Adjacent literals join into one.
                if (!out.empty() && out.back().kind == Token::String)
                    out.back().text += text;
                else
                    out.push_back({Token::String, text, line});
            }
            i = j + 1;
            continue;
        }
        if (isIdent(c)) {
            std::size_t j = i;
            // Only a double colon continues the word: std::set is one token, while the single
            // colon of "c ? a : b" stays separate for the branch pass.
            while (j < s.size() && (isIdent(s[j]) || s.compare(j, 2, "::") == 0))
                j += s[j] == ':' ? 2 : 1;
            std::string text(s.substr(i, j - i));
            // u"..", u8"..", L".." prefixes belong to the literal.
            if (j < s.size() && s[j] == '"' && (text == "u" || text == "u8" || text == "L")) {
                // Going on from the quote without a token leaves the "(" or "==" directly before
                // the literal, where the scan looks for it.
                i = j;
                continue;
            }
            const bool number = std::isdigit(static_cast<unsigned char>(c)) != 0;
            out.push_back({number ? Token::Other : Token::Ident, text, line});
            i = j;
            continue;
        }
        // These stay whole so that a search for "=" does not hit half of "==".
        static const char* const kTwo[] = {"==", "!=", "->", "&&", "||", "<=", ">="};
        std::string text(1, c);
        for (const char* two : kTwo) {
            if (s.compare(i, 2, two) == 0)
                text = two;
        }
        out.push_back({Token::Punct, text, line});
        i += text.size();
    }
    return out;
}

// The position is signed and may lie off either end, which gives false; callers can ask for the
// token before the first or after the last.
bool IsPunct(const std::vector<Token>& t, std::ptrdiff_t at, std::string_view p) {
    return at >= 0 && at < static_cast<std::ptrdiff_t>(t.size()) && t[at].kind == Token::Punct &&
           t[at].text == p;
}

std::string LastPart(const std::string& ident) {
    const std::size_t colon = ident.rfind("::");
    return colon == std::string::npos ? ident : ident.substr(colon + 2);
}

// Angle brackets are left out, since one token cannot tell a template list from a comparison.
bool Opens(const std::string& p) {
    return p == "(" || p == "{" || p == "[";
}
bool Closes(const std::string& p) {
    return p == ")" || p == "}" || p == "]";
}

// Index of the bracket that closes the one opened at open.
std::size_t Matching(const std::vector<Token>& t, std::size_t open) {
    // All three kinds of bracket share one depth. Without a closing bracket the result is
    // t.size(), which callers use as a loop bound or test before indexing.
    int depth = 0;
    for (std::size_t k = open; k < t.size(); ++k) {
        if (t[k].kind != Token::Punct)
            continue;
        if (Opens(t[k].text))
            ++depth;
        else if (Closes(t[k].text) && --depth == 0)
            return k;
    }
    return t.size();
}

// The bracket that encloses position at, and how many commas at its level lie between
// them (the argument or element index).
std::ptrdiff_t Enclosing(const std::vector<Token>& t, std::ptrdiff_t at, int* index) {
    // Walking backwards, a closing bracket raises the depth, so commas inside finished groups do
    // not count. For X in f(a, g(b, c), X) the comma in g is passed over and the index is 2.
    int depth = 0, commas = 0;
    for (std::ptrdiff_t k = at - 1; k >= 0; --k) {
        if (t[k].kind != Token::Punct)
            continue;
        const std::string& p = t[k].text;
        if (Closes(p)) {
            ++depth;
        } else if (Opens(p)) {
            if (depth == 0) {
                if (index != nullptr)
                    *index = commas;
                return k;
            }
            --depth;
        } else if (p == "," && depth == 0) {
            ++commas;
        } else if (p == ";" && depth == 0) {
            // A semicolon at this level means the position starts in a later statement, so there
            // is no enclosing bracket to report; index is left unset.
            return -1;
        }
    }
    return -1;
}

// A literal as an expression: bare, or wrapped in a string helper. first..last is the
// whole expression; pattern when numbers are filled in.
struct Expr {
    // Token positions, last included. If QStringLiteral("Ok") starts at token 10, first is 10,
    // literal 12 and last 13; a bare literal has all three equal.
    std::size_t literal, first, last;
    bool pattern;
};

Expr Expand(const std::vector<Token>& t, std::size_t literal) {
    static const std::set<std::string> kWrappers = {
        "QStringLiteral", "QLatin1String", "QLatin1StringView", "fromLatin1", "fromUtf8",
        "QString",        "Name"};
    Expr e{literal, literal, literal, false};
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(literal);
    // Going by the last part of the name accepts QString::fromLatin1 as well as the plain form.
    // One layer of wrapper is unfolded.
    if (IsPunct(t, at - 1, "(") && at >= 2 && t[at - 2].kind == Token::Ident &&
        kWrappers.count(LastPart(t[at - 2].text)) != 0) {
        e.first = literal - 2;
        e.last = Matching(t, literal - 1);
        e.pattern = LastPart(t[at - 2].text) == "Name";
        // An unclosed wrapper has no end token, so last falls back to a position that exists.
        if (e.last >= t.size())
            e.last = literal;
    }
    // .arg(...) calls after it fill in numbers.
    while (IsPunct(t, static_cast<std::ptrdiff_t>(e.last) + 1, ".") && e.last + 3 < t.size() &&
           t[e.last + 2].text == "arg" &&
           IsPunct(t, static_cast<std::ptrdiff_t>(e.last) + 3, "(")) {
        // Each round moves last to the end of one call, so .arg(a).arg(b) becomes part of a single
        // expression. If a call is not closed, last becomes t.size() and IsPunct ends the loop.
        e.pattern = true;
        e.last = Matching(t, e.last + 3);
    }
    return e;
}

// String literals are copied whole, so a "//" inside one does not start a comment. A line comment
// leaves a newline and a block comment a space, which keeps the words on both sides apart.
std::string WithoutComments(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') {
            const std::size_t start = i;
            for (++i; i < s.size() && s[i] != '"' && s[i] != '\n'; ++i)
                i += s[i] == '\\' ? 1 : 0;
            out.append(s.substr(start, i - start + 1));
        } else if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n')
                ++i;
            out += '\n';
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 1;
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

// A brace that opens an initializer list rather than a block or a class body.
bool StartsList(const std::vector<Token>& t, std::size_t open) {
    if (open == 0)
        return false;
    // The token before the brace decides: "=" in a table definition or ":" in a range-for means a
    // list, while the ")" before a function body does not.
    const Token& b = t[open - 1];
    if (b.kind == Token::Punct)
        return b.text == "=" || b.text == "(" || b.text == "," || b.text == "{" || b.text == ":" ||
               b.text == ">";
    return b.kind == Token::Ident && b.text == "return";
}

bool LooksLikeNameOperand(const Token& t) {
    if (t.kind != Token::Ident)
        return false;
    // Folding case makes Name, name and ControlName equal. The whole last part has to match, so
    // fileName is no name operand.
    std::string lower = LastPart(t.text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return lower == "name" || lower == "controlname";
}

}  // namespace

std::map<std::string, std::set<int>> NameTakingFunctions(std::string_view source) {
    // Parameters without parentheses inside, so that a comment or a function type cannot
    // join two declarations.
    static const std::regex kDecl(R"((\w+)\s*\(([^;{}()]*\bTSkin\s*\*[^;{}()]*)\))");
    // Matches one whole parameter and captures its identifier. Others, such as int size, give no
    // position but still count towards the index.
    static const std::regex kParam(
        R"(^\s*(?:const\s+QString\s*&|const\s+char\s*\*|QLatin1String|QStringView)\s*(\w+)\s*$)");
    static const std::set<std::string> kNotControls = {"fileName", "fontName", "iniName"};
    const std::string text = WithoutComments(source);
    std::map<std::string, std::set<int>> functions;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kDecl);
         it != std::sregex_iterator(); ++it) {
        const std::string params = (*it)[2];
        int index = 0;
        std::size_t start = 0;
        // The last piece ends at params.size(), which puts start one beyond it and ends the loop.
        while (start <= params.size()) {
            std::size_t comma = params.find(',', start);
            if (comma == std::string::npos)
                comma = params.size();
            std::smatch m;
            const std::string param = params.substr(start, comma - start);
            if (std::regex_match(param, m, kParam)) {
                const std::string name = m[1];
                // The suffix test lets partnerName through, so LinkControls(TSkin* page, const
                // QString& name, const QString& partnerName, bool partnerVisible) yields positions
                // 1 and 2.
                const bool controlName =
                    name == "name" || name == "control" ||
                    (name.size() > 4 && name.compare(name.size() - 4, 4, "Name") == 0);
                if (controlName && kNotControls.count(name) == 0)
                    functions[(*it)[1]].insert(index);
            }
            // Counts parameters from zero as Enclosing counts commas at a call, so the two indexes
            // can be compared.
            ++index;
            start = comma + 1;
        }
    }
    return functions;
}

// Calls to functions absent from the map are ignored as name arguments, and with empty knownNames
// no table is recognised. The other forms are found without either.
std::vector<NameUse> ScanControlNames(std::string_view source,
                                      const std::map<std::string, std::set<int>>& functions,
                                      const std::set<std::string>& knownNames) {
    const std::vector<Token> t = Tokenize(source);
    std::vector<NameUse> uses;
    // Holds token positions of literals, not their text: one literal reached by two passes gives
    // one use, but the same name written twice gives two. The first pass to take a literal fixes
    // its prefix flag.
    std::set<std::size_t> taken;
    const auto use = [&](const Expr& e, bool prefix = false) {
        if (taken.insert(e.literal).second)
            uses.push_back({t[e.literal].text, e.pattern, prefix, t[e.literal].line});
    };
    // A pattern is known when some number makes it a known name: "DPI%1 Mode" is, if "DPI1 Mode"
    // is in the set.
    const auto known = [&](const Expr& e) {
        const NameUse u{t[e.literal].text, e.pattern, false, 0};
        return e.pattern ? Matches(u, {knownNames.begin(), knownNames.end()})
                         : knownNames.count(u.name) != 0;
    };

    // Literals given to a variable ("const QString tool = QStringLiteral(...)"), used
    // when the variable is passed as a name.
    std::map<std::string, Expr> assigned;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::String)
            continue;
        const Expr e = Expand(t, i);
        const std::ptrdiff_t before = static_cast<std::ptrdiff_t>(e.first) - 1;
        // The literal has to be the whole value, from "=" to ";". After tool =
        // QStringLiteral("Speed Capton"); the variable stands for that literal.
        if (IsPunct(t, before, "=") && before >= 1 && t[before - 1].kind == Token::Ident &&
            IsPunct(t, static_cast<std::ptrdiff_t>(e.last) + 1, ";"))
            assigned[t[before - 1].text] = e;
    }
    const auto nameArgument = [&](std::ptrdiff_t first) {
        int index = 0;
        // Callers pass the first token of the whole expression; starting from a wrapped literal
        // would find the wrapper's own parenthesis instead of the call's.
        const std::ptrdiff_t open = Enclosing(t, first, &index);
        if (open < 1 || t[open].text != "(" || t[open - 1].kind != Token::Ident)
            return false;
        const auto f = functions.find(LastPart(t[open - 1].text));
        return f != functions.end() && f->second.count(index) != 0;
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto a = t[i].kind == Token::Ident ? assigned.find(t[i].text) : assigned.end();
        // Only uses after the assignment count, and the variable must end its argument. The use
        // reported carries the line of the literal, not of the call.
        if (a != assigned.end() && i > a->second.last &&
            (IsPunct(t, static_cast<std::ptrdiff_t>(i) + 1, ",") ||
             IsPunct(t, static_cast<std::ptrdiff_t>(i) + 1, ")")) &&
            nameArgument(static_cast<std::ptrdiff_t>(i)))
            use(a->second);
    }

    // Name arguments of skin functions and comparisons with a control's name.
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::String)
            continue;
        const Expr e = Expand(t, i);
        const std::ptrdiff_t before = static_cast<std::ptrdiff_t>(e.first) - 1;
        const std::ptrdiff_t after = static_cast<std::ptrdiff_t>(e.last) + 1;
        // The literal may stand on either side of the comparison; this is the form name == "Ok",
        // the next test the reverse.
        if (IsPunct(t, before, "==") || IsPunct(t, before, "!=")) {
            if (before >= 1 && LooksLikeNameOperand(t[before - 1]))
                use(e);
        }
        if ((IsPunct(t, after, "==") || IsPunct(t, after, "!=")) &&
            after + 1 < static_cast<std::ptrdiff_t>(t.size()) && LooksLikeNameOperand(t[after + 1]))
            use(e);
        if (nameArgument(static_cast<std::ptrdiff_t>(e.first)))
            use(e);
    }
    // Anything else built with the pages' Name(pattern, number) helper is a control name
    // or the start of one.
    for (std::size_t i = 2; i < t.size(); ++i) {
        // This has to follow the argument pass: a Name() passed directly as a name is already
        // taken and must match in full, while the rest are taken here as possible prefixes.
        if (t[i].kind == Token::String && IsPunct(t, static_cast<std::ptrdiff_t>(i) - 1, "(") &&
            LastPart(t[i - 2].text) == "Name")
            use(Expand(t, i), true);
    }

    // The two branches of "c ? a : b" name the same kind of thing.
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::String)
            continue;
        const Expr a = Expand(t, i);
        if (!IsPunct(t, static_cast<std::ptrdiff_t>(a.first) - 1, "?"))
            continue;
        const std::size_t colon = a.last + 1;
        if (!IsPunct(t, static_cast<std::ptrdiff_t>(colon), ":") || colon + 1 >= t.size())
            continue;
        std::size_t other = colon + 1;
        // A bare literal is one token after the colon and a wrapped one three, so the search goes
        // no further.
        while (other < t.size() && other < colon + 3 && t[other].kind != Token::String)
            ++other;
        if (other >= t.size() || t[other].kind != Token::String)
            continue;
        const Expr b = Expand(t, other);
        // The second branch must start right after the colon; a literal inside some other call
        // there is not the branch itself.
        if (b.first != colon + 1)
            continue;
        // One branch known as a name brings in the other. In s ? QStringLiteral("Btn7X") :
        // Name("Btn%1", s) the Name() pass took the second, so "Btn7X" is added here.
        const bool aUsed = taken.count(a.literal) != 0, bUsed = taken.count(b.literal) != 0;
        if (aUsed != bUsed)
            use(aUsed ? b : a);
    }

    // Tables: the literals of a braced list, and the literals in one column of a list of
    // braced rows, are names throughout when at least half of them are known names (a
    // menu's own item names may share one word with a skin).
    for (std::size_t open = 0; open < t.size(); ++open) {
        if (!IsPunct(t, static_cast<std::ptrdiff_t>(open), "{") || !StartsList(t, open))
            continue;
        // A row of a list is looked at column by column with its siblings.
        const std::ptrdiff_t parent = Enclosing(t, static_cast<std::ptrdiff_t>(open), nullptr);
        if (parent >= 0 && t[parent].text == "{" && StartsList(t, static_cast<std::size_t>(parent)))
            continue;
        const std::size_t close = Matching(t, open);
        std::vector<Expr> flat;
        std::map<int, std::vector<Expr>> columns;
        for (std::size_t k = open + 1; k < close && k < t.size(); ++k) {
            if (IsPunct(t, static_cast<std::ptrdiff_t>(k), "{")) {
                const std::size_t rowClose = Matching(t, k);
                if (IsPunct(t, static_cast<std::ptrdiff_t>(k) - 1, "{") ||
                    IsPunct(t, static_cast<std::ptrdiff_t>(k) - 1, ",")) {
                    // A row: its literals by position.
                    for (std::size_t r = k + 1; r < rowClose; ++r) {
                        if (t[r].kind != Token::String)
                            continue;
                        const Expr e = Expand(t, r);
                        int column = 0;
                        // Only literals directly in the row count; one inside a nested bracket has
                        // another encloser and is left out.
                        if (Enclosing(t, static_cast<std::ptrdiff_t>(e.first), &column) ==
                            static_cast<std::ptrdiff_t>(k))
                            columns[column].push_back(e);
                    }
                }
                // Jumping to the row's end keeps its literals out of the flat list.
                k = rowClose;
                continue;
            }
            if (t[k].kind != Token::String)
                continue;
            const Expr e = Expand(t, k);
            if (Enclosing(t, static_cast<std::ptrdiff_t>(e.first), nullptr) ==
                static_cast<std::ptrdiff_t>(open))
                flat.push_back(e);
        }
        // Literals directly in the list go under -1, which no real column uses, so one loop judges
        // both kinds.
        columns[-1] = flat;
        for (const auto& [column, list] : columns) {
            const auto hits = std::count_if(list.begin(), list.end(), known);
            // With rows {"Ok", 80, "label"} and {"Cancle", 82, "other label"}, column 0 has one
            // hit of two, 2 >= 2, and both are used; column 2 has none. One hit of three would
            // fail, 2 < 3.
            if (hits > 0 && 2 * static_cast<std::size_t>(hits) >= list.size())
                for (const Expr& e : list)
                    use(e);
        }
    }
    // The passes add uses in their own order; sorting puts them in source order, with no fixed
    // order within a line.
    std::sort(uses.begin(), uses.end(),
              [](const NameUse& a, const NameUse& b) { return a.line < b.line; });
    return uses;
}

bool Matches(const NameUse& use, const std::vector<std::string>& names) {
    if (!use.pattern && !use.prefix)
        return std::find(names.begin(), names.end(), use.name) != names.end();
    // Turns the name into a regular expression: "DPI%1 Mode" becomes DPI[0-9]+ Mode, which fits
    // "DPI2 Mode" but not "DPI Mode".
    std::string expression;
    for (std::size_t i = 0; i < use.name.size(); ++i) {
        const char c = use.name[i];
        if (c == '%' && i + 1 < use.name.size() &&
            std::isdigit(static_cast<unsigned char>(use.name[i + 1])) != 0) {
            expression += "[0-9]+";
            ++i;
        } else if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == ' ' || c == '_') {
            expression += c;
        } else {
            // The backslash makes characters such as "." or "(" stand for themselves.
            expression += '\\';
            expression += c;
        }
    }
    // Lets "Btn%1" fit longer names such as "Btn1 Caption"; regex_match would otherwise demand the
    // whole name.
    if (use.prefix)
        expression += ".*";
    const std::regex re(expression);
    return std::any_of(names.begin(), names.end(),
                       [&re](const std::string& n) { return std::regex_match(n, re); });
}

}  // namespace names_scan
