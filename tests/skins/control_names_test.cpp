// Every control name the program's code hands to a skin is one the skins are checked to
// carry (required_names.txt), on a page the code works on: renaming a control on either
// side fails here instead of leaving a control that silently does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/skins/control_name_scan.h"
#include "tools/skingen/required_names.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSourceDir = fs::path(HARROW_SKIN_NAMES).parent_path().parent_path().parent_path();
// The code that works on skin pages; skin/ is the engine and names no control itself.
const char* const kCodeDirs[] = {"app",   "host",   "device",    "dialogs",
                                 "macro", "update", "components"};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

skingen::RequiredNames LoadRequired() {
    std::string error;
    auto names = skingen::ParseRequiredNames(ReadText(HARROW_SKIN_NAMES), &error);
    EXPECT_TRUE(names) << error;
    return names ? *names : skingen::RequiredNames{};
}

std::set<std::string> AllNames(const skingen::RequiredNames& required) {
    std::set<std::string> all;
    for (const auto& [page, names] : required.pages)
        all.insert(names.begin(), names.end());
    return all;
}

std::vector<fs::path> SourcesUnder(const std::vector<std::string>& dirs) {
    std::vector<fs::path> files;
    for (const std::string& dir : dirs) {
        if (!fs::is_directory(kSourceDir / dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / dir)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The skin's functions and the code's own helpers that take a control name.
std::map<std::string, std::set<int>> SkinNameFunctions() {
    std::vector<std::string> dirs = {"skin"};
    dirs.insert(dirs.end(), std::begin(kCodeDirs), std::end(kCodeDirs));
    std::map<std::string, std::set<int>> functions;
    for (const fs::path& header : SourcesUnder(dirs)) {
        for (const auto& [f, args] : names_scan::NameTakingFunctions(ReadText(header)))
            functions[f].insert(args.begin(), args.end());
    }
    return functions;
}

// The pages a source works on, by what its file is named after; the device pages'
// shared code may name controls of any of them, the rest of the program any page.
std::vector<std::string> PagesFor(const std::string& relative,
                                  const skingen::RequiredNames& required) {
    static const std::pair<const char*, const char*> kK8Pages[] = {
        {"performance", "K8/skin_performance.ini"},
        {"dpi", "K8/skin_dpi.ini"},
        {"backlight", "K8/skin_backlight.ini"},
        {"assignment", "K8/skin_assignment.ini"},
    };
    const std::string file = fs::path(relative).filename().string();
    if (relative.rfind("device/", 0) == 0) {
        for (const auto& [word, page] : kK8Pages) {
            if (file.find(word) != std::string::npos)
                return {page};
        }
        std::vector<std::string> pages;
        for (const auto& [word, page] : kK8Pages)
            pages.push_back(page);
        return pages;
    }
    std::vector<std::string> pages;
    for (const auto& [page, names] : required.pages)
        pages.push_back(page);
    return pages;
}

TEST(ControlNames, EveryNameTheCodeUsesIsRequiredOnItsPage) {
    const skingen::RequiredNames required = LoadRequired();
    ASSERT_FALSE(required.pages.empty());
    const auto functions = SkinNameFunctions();
    // The lookups themselves are found, or the scan below would pass vacuously.
    ASSERT_TRUE(functions.count("FindControl"));
    ASSERT_TRUE(functions.count("SetCaption"));
    const std::set<std::string> known = AllNames(required);

    std::set<std::string> pagesUsed;
    std::vector<std::string> codeDirs(std::begin(kCodeDirs), std::end(kCodeDirs));
    for (const fs::path& file : SourcesUnder(codeDirs)) {
        const std::string relative = fs::relative(file, kSourceDir).generic_string();
        const std::vector<std::string> pages = PagesFor(relative, required);
        for (const auto& use : names_scan::ScanControlNames(ReadText(file), functions, known)) {
            bool found = false;
            for (const std::string& page : pages) {
                if (names_scan::Matches(use, required.pages.at(page))) {
                    found = true;
                    pagesUsed.insert(page);
                }
            }
            EXPECT_TRUE(found) << relative << ":" << use.line << ": \"" << use.name
                               << "\" is no required control name of "
                               << (pages.size() == 1 ? pages[0] : "any page it may work on");
        }
    }
    // Each device page and the main window were scanned, not skipped.
    for (const char* page : {"skin_main.ini", "K8/skin_performance.ini", "K8/skin_dpi.ini",
                             "K8/skin_backlight.ini", "K8/skin_assignment.ini"})
        EXPECT_TRUE(pagesUsed.count(page)) << page;
}

// A small source with each way the code names a control, once as it should be and once
// with the control renamed: every renamed literal is reported, nothing else is.
TEST(ControlNames, ScanFindsRenamedLiteralsInEveryForm) {
    const auto functions = names_scan::NameTakingFunctions(R"(
        // Each finds the control (the page's own) and does nothing (queries fail) else.
        void SetCaption(TSkin* page, const QString& name, const QString& text);
        static void SetLabel(TSkin* page, const char* name, int size) {}
        void LinkControls(TSkin* page, const QString& name, const QString& partnerName,
                          bool partnerVisible);
        TSkinButton* FindControl(TSkin* page, const QString& name);
        TSkin* CreateSkinPage(const std::filesystem::path& folder, const QString& iniName);
    )");
    EXPECT_EQ(functions.at("SetCaption"), (std::set<int>{1}));
    EXPECT_EQ(functions.at("SetLabel"), (std::set<int>{1}));
    EXPECT_EQ(functions.at("LinkControls"), (std::set<int>{1, 2}));
    EXPECT_FALSE(functions.count("CreateSkinPage"));  // a file name, not a control

    const std::vector<std::string> page = {
        "Ok",        "Cancel", "Page Caption",  "DPI1 Mode",
        "DPI2 Mode", "Btn1",   "Speed Caption", "Light Speed TrackBar"};
    const std::set<std::string> known(page.begin(), page.end());
    const char* const source = R"(
        #include "skin/skin.h"   // "Not a name" in a comment
        const char* const kCaptions[] = {"Page Caption", "Speed Captoin"};
        const Row kRows[] = {{"Ok", 80, "label"}, {"Cancle", 82, "other label"}};
        void Setup(TSkin* page, int s) {
            SetCaption(page, QStringLiteral("Page Caption"), QStringLiteral("free text"));
            SetCaption(page, QStringLiteral("Page Captoin"), tr("x"));
            LinkControls(page, QLatin1String("Ok"), QLatin1String("Cancle"), true);
            SetCaption(page, Name("DPI%1 Mode", s + 1), QString());
            SetCaption(page, QStringLiteral("DPI%1 Modes").arg(s), QString());
            if (FindControl(page, "Btn1") == nullptr || FindControl(page, u"Btn9X"))
                return;
            for (const char* name : {"Light Speed TrackBar", "Light Sped TrackBar"})
                Use(name);
            if (control->Name == QLatin1String("Cancel") || name == QLatin1String("Exitt"))
                Close();
            const QString file = QStringLiteral("config_main.ini");
            const QString tool = QStringLiteral("Speed Capton");
            SetCaption(page, tool, file);
            SetLabel(page, "Page Caption", 12);
            SetLabel(page, "Okay", 12);
            SetCaption(page, s > 8 ? QStringLiteral("Btn1") : Name("Btn%1", s), QString());
            SetCaption(page, s > 8 ? QStringLiteral("Btn0X") : Name("Btn%1", s), QString());
            const QString pick = s ? QStringLiteral("Btn7X") : Name("Btn%1", s);
        }
    )";
    std::vector<std::string> unknown;
    for (const auto& use : names_scan::ScanControlNames(source, functions, known)) {
        if (!names_scan::Matches(use, page))
            unknown.push_back(use.name);
    }
    std::sort(unknown.begin(), unknown.end());
    EXPECT_EQ(unknown,
              (std::vector<std::string>{"Btn0X", "Btn7X", "Btn9X", "Cancle", "Cancle",
                                        "DPI%1 Modes", "Exitt", "Light Sped TrackBar", "Okay",
                                        "Page Captoin", "Speed Captoin", "Speed Capton"}));
}

}  // namespace
