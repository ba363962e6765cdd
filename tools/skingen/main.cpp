// skingen: renders every skin page of the product into the data folder, and on request
// the contact sheets for review.
//   skingen --data DIR --names required_names.txt --logo harrow800.svg [--contact-sheet DIR]
//           [--bitmaps compact|24]   (24: every bitmap at 24 bits, the reference rendering)
#include <QGuiApplication>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tools/skingen/contact_sheet.h"
#include "tools/skingen/icons.h"
#include "tools/skingen/image_io.h"
#include "tools/skingen/pages/pages.h"
#include "tools/skingen/required_names.h"
#include "tools/skingen/shared_files.h"

namespace {

// Returns the exit status 1, so that main can report a problem and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "skingen: %s\n", message.c_str());
    return 1;
}

// The descriptions must carry every name the program looks up, each page once, with
// every control inside its page and names the control-line format can carry.
bool SelfCheck(const std::vector<skingen::Page>& pages, const skingen::RequiredNames& required,
               std::string* error) {
    // Filled as the pages go by: a failed insert reveals a repeated page, and the last loop uses
    // the full set to find required pages that were not described.
    std::set<std::string> built;
    for (const skingen::Page& page : pages) {
        if (!built.insert(page.ini).second) {
            *error = page.ini + " is described twice";
            return false;
        }
        // Must stay ahead of the required.pages.at call below, which would throw for a page
        // without an entry.
        if (!required.pages.count(page.ini)) {
            *error = page.ini + " has no entry in the required names";
            return false;
        }
        std::set<std::string> names;
        for (const skingen::Control& c : page.controls) {
            // The test for an empty name comes first because front and back need at least one
            // character. Spaces inside a name are accepted.
            if (c.name.empty() || c.name.find(',') != std::string::npos || c.name.front() == ' ' ||
                c.name.back() == ' ') {
                *error =
                    page.ini + ": control name \"" + c.name + "\" cannot stand in a control line";
                return false;
            }
            if (!names.insert(c.name).second) {
                *error = page.ini + ": \"" + c.name + "\" appears twice";
                return false;
            }
            const QRect page_rect(QPoint(0, 0), page.size);
            // The right and bottom of a QRect are the last pixels inside it, so this keeps one
            // free pixel on those two sides: on a page 200 wide, a control at x = 0 may be 199
            // wide but not 200. The left and top edges may be touched.
            if (c.rect.width() <= 0 || c.rect.height() <= 0 ||
                c.rect.right() >= page.size.width() - 1 ||
                c.rect.bottom() >= page.size.height() - 1 || !page_rect.contains(c.rect)) {
                *error = page.ini + ": \"" + c.name + "\" lies outside the page";
                return false;
            }
            // The text area is optional and uses page coordinates, like the rectangle of the
            // control.
            if (c.textArea && !c.rect.contains(*c.textArea)) {
                *error = page.ini + ": the text area of \"" + c.name + "\" leaves its control";
                return false;
            }
        }
        // Every control copies its whole rectangle from the state bitmaps, so a control
        // drawn inside another's rectangle would be painted over by it (hidden places
        // such as "Page Pos" and the list column markers are never drawn).
        auto drawn = [](const skingen::Control& c) {
            return c.look != skingen::Look::None && c.look != skingen::Look::Area;
        };
        // Both conditions count: a visible label without a look is no such place and still
        // collides with a drawn control.
        auto place = [](const skingen::Control& c) {
            return c.hidden && c.look == skingen::Look::None;
        };
        // Starting j after i looks at each pair once. An overlap is an error as soon as one of the
        // two is drawn, while two undrawn controls may share space.
        for (std::size_t i = 0; i < page.controls.size(); ++i) {
            for (std::size_t j = i + 1; j < page.controls.size(); ++j) {
                const skingen::Control& a = page.controls[i];
                const skingen::Control& b = page.controls[j];
                if (!a.rect.intersects(b.rect) || place(a) || place(b))
                    continue;
                if (drawn(a) || drawn(b)) {
                    *error = page.ini + ": \"" + a.name + "\" and \"" + b.name + "\" overlap";
                    return false;
                }
            }
        }
        // Controls beyond the required ones are accepted; a missing one is an error.
        for (const std::string& name : required.pages.at(page.ini)) {
            if (!names.count(name)) {
                *error = page.ini + ": required control \"" + name + "\" is missing";
                return false;
            }
        }
    }
    // The counterpart of the entry check above: once both have passed, the described and the
    // required pages are the same set.
    for (const auto& [ini, names] : required.pages) {
        if (!built.count(ini)) {
            *error = ini + " is required but not described";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to happen before the application object is constructed, since that is when Qt picks its
    // platform plugin. The offscreen one needs no display, and a value already in the environment
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string dataDir, namesFile, logo, sheetDir;
    // Options come as pairs of key and value; the bound i + 1 < argc keeps the read of the value
    // inside argv.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--data")
            dataDir = argv[i + 1];
        else if (key == "--names")
            namesFile = argv[i + 1];
        else if (key == "--logo")
            logo = argv[i + 1];
        else if (key == "--contact-sheet")
            sheetDir = argv[i + 1];
        else if (key == "--bitmaps")
            skingen::SetPlainBitmaps(std::string(argv[i + 1]) == "24");
        else
            return Fail("unknown option " + key);
    }
    if (dataDir.empty() || namesFile.empty() || logo.empty()) {
        return Fail(
            "usage: skingen --data DIR --names FILE --logo SVG [--contact-sheet DIR]\n"
            "               [--bitmaps compact|24]");
    }
    std::ifstream in(namesFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto required = skingen::ParseRequiredNames(text.str(), &error);
    // A file that did not open is noticed here, after the parser has been given an empty text. The
    // parser's message is preferred if it left one.
    if (!in || !required)
        return Fail(namesFile + ": " + (error.empty() ? "cannot read" : error));

    // RenderLogo leaves the mark out while no source is set, so this goes before the pages are
    // built and rendered.
    skingen::SetLogoSource(logo);
    const std::vector<skingen::Page> pages = skingen::AllPages();
    // No page is rendered or written until the descriptions as a whole have passed.
    if (!SelfCheck(pages, *required, &error))
        return Fail(error);

    const std::string skinDir = dataDir + "/skins";
    // Stops at the first failure; pages written before it stay in the folder.
    for (const skingen::Page& page : pages) {
        if (!skingen::Write(page, skingen::Render(page), skinDir, &error))
            return Fail(error);
    }
    if (!skingen::WriteSharedFiles(pages, dataDir, &error))
        return Fail(error);
    // Comes last because it is given the folder that the loop above has just filled.
    if (!sheetDir.empty() && !skingen::WriteContactSheets(pages, skinDir, sheetDir, &error)) {
        return Fail(error);
    }
    return 0;
}
