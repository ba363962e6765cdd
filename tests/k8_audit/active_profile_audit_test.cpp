/*
 * Checks how the device object takes the active profile from Config_K8.ini and saves it again.
 * CheckReading puts the file in place before CreateDevice, since the device has its value by the
 * time that call returns, and then compares the device's three profile numbers and, where asked,
 * the file. The later tests change the profile through the device and read the file back with
 * IniValue, a parser of their own that does not depend on the device's reader.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "device/device_k8.h"
#include "tests/k8_audit/audit_mouse.h"

namespace {

using audit::AuditRig;

void WriteText(const std::filesystem::path& p, const std::string& text) {
    // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
    // statement, so the text is on file before the device looks for it.
    std::ofstream(p, std::ios::binary) << text;
}

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The value of ActiveProfile in section Setting, read by hand.
std::optional<std::string> IniValue(const std::string& text) {
    std::string section;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a line end runs to the end of the text; the next start then lies
        // past the end and stops the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Without this the value would come back as "3\r" and not match "3".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 1 && line.front() == '[') {
            // In "[Setting]" the bracket closes at index 8, so 7 characters are taken from index
            // 1.
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const auto eq = line.find('=');
        if (section == "Setting" && eq != std::string::npos &&
            line.substr(0, eq) == "ActiveProfile")
            return line.substr(eq + 1);
    }
    return std::nullopt;
}

struct IniCase {
    const char* content;  // nullptr: no file
    int want;
    const char* written;  // value expected in the file afterwards, nullptr: not checked
};

void CheckReading(const IniCase& c) {
    SCOPED_TRACE(c.content ? c.content : "(no file)");
    AuditRig rig;
    const auto ini = rig.ConfigDir() / "Config_K8.ini";
    if (c.content)
        WriteText(ini, c.content);
    rig.CreateDevice();
    EXPECT_EQ(rig.Device().activeProfile, c.want);
    EXPECT_EQ(rig.Device().shownProfile, c.want);
    EXPECT_EQ(rig.Device().appliedProfile, c.want);
    if (!c.content) {
        EXPECT_FALSE(std::filesystem::exists(ini));
    }
    if (c.written) {
        EXPECT_EQ(IniValue(ReadText(ini)), std::optional<std::string>(c.written));
    }
}

TEST(ActiveProfileAudit, ReadingRules) {
    // Numbers outside 0..4 and plain text read as 0. An empty or missing value also makes the
    // device write 0 into the file, but a missing file is not created.
    const IniCase cases[] = {
        {nullptr, 0, nullptr},
        {"[Setting]\r\nActiveProfile=3\r\n", 3, "3"},
        {"[Setting]\r\nActiveProfile=4\r\n", 4, "4"},
        {"[Setting]\r\nActiveProfile=7\r\n", 0, nullptr},
        {"[Setting]\r\nActiveProfile=-1\r\n", 0, nullptr},
        {"[Setting]\r\nActiveProfile=abc\r\n", 0, nullptr},
        {"[Setting]\r\nActiveProfile= 2 \r\n", 2, nullptr},
        {"[setting]\r\nactiveprofile=1\r\n", 1, nullptr},
        {"[Setting]\r\nActiveProfile=\r\n", 0, "0"},
        {"[Setting]\r\nOther=1\r\n", 0, "0"},
        {"", 0, "0"},
    };
    for (const auto& c : cases)
        CheckReading(c);
}

// Values with trailing garbage or beyond 32 bits are not numbers of 0..4; the INI
// reader takes their numeric prefix or wraps them today. Enable once that is fixed.
TEST(ActiveProfileAudit, PartialOrWrappingNumbersGiveZero) {
    const IniCase cases[] = {
        {"[Setting]\r\nActiveProfile=2x\r\n", 0, nullptr},
        {"[Setting]\r\nActiveProfile=1.5\r\n", 0, nullptr},
        {"[Setting]\r\nActiveProfile=4294967298\r\n", 0, nullptr},
    };
    for (const auto& c : cases)
        CheckReading(c);
}

TEST(ActiveProfileAudit, WritingKeepsTheRestOfTheFile) {
    AuditRig rig;
    const auto ini = rig.ConfigDir() / "Config_K8.ini";
    // The other section and the second key in Setting show that saving replaces one value and not
    // the whole file or section.
    WriteText(ini, "[Other]\r\nx=1\r\n[Setting]\r\nActiveProfile=1\r\nFoo=bar\r\n");
    rig.CreateDevice();
    ASSERT_EQ(rig.Device().activeProfile, 1);
    rig.Device().SetActiveProfile(3);
    EXPECT_EQ(rig.Device().activeProfile, 3);
    const auto text = ReadText(ini);
    EXPECT_EQ(IniValue(text), std::optional<std::string>("3"));
    EXPECT_NE(text.find("x=1"), std::string::npos) << text;
    EXPECT_NE(text.find("Foo=bar"), std::string::npos) << text;

    // 5 is out of range and changes nothing, while -1 means the shown profile: after
    // ShowProfile(2) it makes 2 active and saves it.
    rig.Device().SetActiveProfile(5);
    EXPECT_EQ(rig.Device().activeProfile, 3);
    rig.Device().ShowProfile(2);
    rig.Device().SetActiveProfile(-1);
    EXPECT_EQ(rig.Device().activeProfile, 2);
    EXPECT_EQ(IniValue(ReadText(ini)), std::optional<std::string>("2"));
}

TEST(ActiveProfileAudit, ApplyMakesTheShownProfileActive) {
    AuditRig rig;
    ASSERT_EQ(rig.Connect(), 1);
    rig.Device().WindowShown();
    ASSERT_TRUE(rig.Settle());
    rig.Device().ShowProfile(4);
    // No number is passed: the profile chosen by ShowProfile becomes both active and applied, and
    // is saved to the file.
    rig.Device().ApplySettings(true);
    EXPECT_EQ(rig.Device().activeProfile, 4);
    EXPECT_EQ(rig.Device().appliedProfile, 4);
    EXPECT_EQ(IniValue(ReadText(rig.ConfigDir() / "Config_K8.ini")),
              std::optional<std::string>("4"));
}

}  // namespace
