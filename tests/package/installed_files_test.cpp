// The udev rule and the AppStream hardware list against the program's id table. They
// read the build tree's copies, or an unpacked package when HARROW_INSTALL_ROOT names it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "core/k8_ids.h"

namespace fs = std::filesystem;

namespace {

fs::path Installed(const fs::path& inPackage, const fs::path& inBuild) {
    // An empty variable counts as unset. relative_path() drops the leading slash, because joining
    // an absolute path with / would discard the root: with root /pkg, /lib/udev becomes
    // /pkg/lib/udev.
    const char* root = std::getenv("HARROW_INSTALL_ROOT");
    if (root != nullptr && root[0] != '\0')
        return fs::path(root) / inPackage.relative_path();
    return inBuild;
}

std::string ReadAll(const fs::path& p) {
    // A file that cannot be opened gives an empty string, so the caller has to check for that.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using IdPair = std::pair<unsigned, unsigned>;

std::set<IdPair> ExpectedIds() {
    return {{core::MouseVendorId, core::K8MouseProductId},
            {core::MouseVendorId, core::K8ReceiverProductId}};
}

unsigned Hex(const std::string& s) {
    // Base 16 takes digits of either case, so the rule's lower-case ids and the modaliases'
    // upper-case ones compare as equal numbers.
    return static_cast<unsigned>(std::stoul(s, nullptr, 16));
}

// The rule's assignments, key by key, parsed the way udev splits a line.
struct RuleLine {
    // A key that does not occur on the line leaves its string empty, and the test relies on this
    // to tell the two kinds of rule apart.
    std::string subsystem, vendor, product, tag, kernel, options;
    bool unknownKey = false;
};

RuleLine ParseRuleLine(const std::string& line) {
    // The three groups are the key with an optional {attribute}, the operator and the text between
    // the quotes: TAG+="uaccess" gives TAG, += and uaccess. The comma after a pair is optional, so
    // the last pair matches too.
    static const std::regex pair(
        R"re(\s*([A-Za-z]+(?:\{[^}]*\})?)\s*(==|\+=|=)\s*"([^"]*)"\s*,?)re");
    RuleLine r;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), pair);
         it != std::sregex_iterator(); ++it) {
        // Key and operator are checked together, so a known key with another operator, such as
        // TAG="uaccess", also sets unknownKey. If a key is repeated, the last value stays.
        const std::string key = (*it)[1], op = (*it)[2], value = (*it)[3];
        if (key == "SUBSYSTEM" && op == "==")
            r.subsystem = value;
        else if (key == "ATTRS{idVendor}" && op == "==")
            r.vendor = value;
        else if (key == "ATTRS{idProduct}" && op == "==")
            r.product = value;
        else if (key == "TAG" && op == "+=")
            r.tag = value;
        else if (key == "KERNEL" && op == "==")
            r.kernel = value;
        else if (key == "OPTIONS" && op == "+=")
            r.options = value;
        else
            r.unknownKey = true;
    }
    return r;
}

TEST(InstalledFiles, UdevRuleOpensExactlyTheMouseTheReceiverAndUinput) {
    const fs::path rule = Installed("/lib/udev/rules.d/70-harrow800.rules",
                                    fs::path(HARROW_BUILD_DATA_DIR) / "udev/70-harrow800.rules");
    std::ifstream in(rule);
    // A missing file stops the test here with its path, instead of failing later as an empty set
    // of ids.
    ASSERT_TRUE(in) << rule;
    std::set<IdPair> matched;
    int uinput = 0;
    std::string line;
    while (std::getline(in, line)) {
        // The blank test comes first, so line[0] is read only when the line has a character.
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#')
            continue;
        const RuleLine r = ParseRuleLine(line);
        EXPECT_FALSE(r.unknownKey) << line;
        // The virtual keyboard's node, also before its module is loaded.
        if (r.kernel == "uinput") {
            ++uinput;
            EXPECT_EQ(r.subsystem, "misc") << line;
            EXPECT_EQ(r.tag, "uaccess") << line;
            EXPECT_EQ(r.options, "static_node=uinput") << line;
            // This node is not found by USB ids, so the line must carry none; it is counted and
            // kept out of the id set.
            EXPECT_TRUE(r.vendor.empty() && r.product.empty()) << line;
            continue;
        }
        EXPECT_TRUE(r.kernel.empty() && r.options.empty()) << line;
        EXPECT_EQ(r.subsystem, "hidraw") << line;
        EXPECT_EQ(r.tag, "uaccess") << line;
        // sysfs writes the ids as four lower-case hex digits; anything else never matches.
        EXPECT_TRUE(std::regex_match(r.vendor, std::regex("[0-9a-f]{4}"))) << line;
        EXPECT_TRUE(std::regex_match(r.product, std::regex("[0-9a-f]{4}"))) << line;
        // std::stoul throws on an empty string, so a line lacking an id, already reported above,
        // is not converted.
        if (!r.vendor.empty() && !r.product.empty())
            matched.insert({Hex(r.vendor), Hex(r.product)});
    }
    // Equality works both ways: a missing device fails, and so does a rule that opens one more.
    EXPECT_EQ(matched, ExpectedIds());
    EXPECT_EQ(uinput, 1);
}

TEST(InstalledFiles, AppStreamProvidesTheModaliasesOfTheIdTable) {
    // In the build tree the metainfo directory lies beside the data directory, hence
    // parent_path(); the udev rule lies inside it.
    const fs::path metainfo = Installed("/usr/share/metainfo/org.harrow800.harrow800.metainfo.xml",
                                        fs::path(HARROW_BUILD_DATA_DIR).parent_path() /
                                            "metainfo/org.harrow800.harrow800.metainfo.xml");
    const std::string xml = ReadAll(metainfo);
    ASSERT_FALSE(xml.empty()) << metainfo;
    // Only upper-case digits and the d* ending are accepted. An entry written in another way is
    // not collected, so its id is missing from the comparison below.
    static const std::regex modalias(
        R"re(<modalias>usb:v([0-9A-F]{4})p([0-9A-F]{4})d\*</modalias>)re");
    std::set<IdPair> provided;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), modalias);
         it != std::sregex_iterator(); ++it)
        provided.insert({Hex((*it)[1]), Hex((*it)[2])});
    EXPECT_EQ(provided, ExpectedIds());
}

}  // namespace
