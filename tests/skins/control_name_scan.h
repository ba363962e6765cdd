#pragma once
// Finds the control names a C++ source hands to the skin: literals passed as a name to a
// skin function (directly or through a variable), compared with a control's name, or
// listed in a table of names. Used to
// tie every such literal to the list of names the skins are checked against.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace names_scan {

struct NameUse {
    std::string name;      // the literal; "%1".."%9" stand for numbers when pattern
    bool pattern = false;  // filled in with .arg() or a Name(pattern, number) helper
    bool prefix = false;   // may be the start of a name (a Name() result tested by itself)
    int line = 0;
};

// Function -> argument positions that take a control name, from declarations such as
// "void SetCaption(TSkin* page, const QString& name, ...)" in the given source text.
std::map<std::string, std::set<int>> NameTakingFunctions(std::string_view source);

// knownNames decides which tables are tables of names: a list (or a column of a list of
// rows) at least half of known names counts as names throughout, so a renamed entry
// shows.
std::vector<NameUse> ScanControlNames(std::string_view source,
                                      const std::map<std::string, std::set<int>>& functions,
                                      const std::set<std::string>& knownNames);

// Whether a use names one of the names (a pattern stands for any number).
bool Matches(const NameUse& use, const std::vector<std::string>& names);

}  // namespace names_scan
