// skinsheet: the contact sheets as the program shows the pages. Every generated page is
// loaded by the skin engine, its controls get the sample captions, kinds and values of
// the page descriptions, and the composed page is saved.
//   skinsheet --skins DIR --out DIR
#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "skin/skin.h"
#include "tools/skingen/draw.h"
#include "tools/skingen/pages/pages.h"
#include "tools/skingen/sheet_layout.h"

namespace fs = std::filesystem;

namespace {

// Only red, green and blue are passed on; the alpha of the Qt colour is dropped.
TColorRef Ref(QColor c) {
    return MakeRgb(c.red(), c.green(), c.blue());
}

// Replays a page description as calls to the skin engine. Each control first gets its kind and
// values, then its caption, then its checked and hidden state. One full repaint follows, and the
// pictures are loaded after it in a second pass.
void Prepare(TSkin* page, const skingen::Page& description, const fs::path& skins, int language) {
    using skingen::Look;
    for (const skingen::Control& c : description.controls) {
        const QString name = QString::fromStdString(c.name);
        switch (c.look) {
            case Look::Track:
                // The sample position is a fraction, scaled here to a range of 0 to 1000 and
                // truncated: 208/255 becomes 815.
                MakeTrackBar(page, name, 0, 1000, static_cast<int>(c.sampleTrack * 1000), false,
                             true, false, 0, 0, 0, 0, false);
                break;
            case Look::Spin:
                MakeSpinBox(page, name, 0, 10, 0, false, "");
                break;
            case Look::Progress:
                // The same fraction on a scale of 0 to 100, so 0.5 becomes 50.
                MakeProgressBar(page, name, 0, 100, static_cast<int>(c.sampleTrack * 100), 100,
                                true, false);
                break;
            case Look::Swatch:
                MakeColorSwatch(page, name, false);
                if (c.sampleSpectrum)
                    SetSwatchSpectrum(page, name, true);
                if (c.sampleFill)
                    SetOverlayColor(page, name, Ref(*c.sampleFill), 100, false);
                break;
            case Look::None:
                // An overlay needs both a sample colour and a page with a colour mask, the same
                // condition that Sample in contact_sheet.cpp applies.
                if (c.sampleFill && description.colorMask) {
                    MakeColorOverlay(page, name, 0, 100);
                    SetOverlayColor(page, name, Ref(*c.sampleFill), 100, false);
                }
                // Made with an empty file name here; the picture itself comes from LoadPicture at
                // the end of this function.
                if (!c.samplePicture.empty())
                    MakePicture(page, name, "");
                break;
            default:
                break;
        }
        const QString text = skingen::SampleCaption(c, language);
        if (c.caption && !text.isEmpty()) {
            const skingen::Caption& cap = *c.caption;
            // A control without a look of its own is a label. It gets its normal colour in all
            // four places, so its text looks the same whichever of them the engine picks. Other
            // controls get fixed greys and white for the other three.
            const bool label = c.look == Look::None;
            if (cap.colour.isValid()) {
                const TColorRef normal = Ref(cap.colour);
                SetCaptionFourColors(page, name, text, cap.align, cap.size, normal,
                                     label ? normal : MakeRgb(0xC0, 0xC0, 0xC0),
                                     label ? normal : MakeRgb(0xFF, 0xFF, 0xFF),
                                     label ? normal : MakeRgb(0x4B, 0x4B, 0x4B),
                                     cap.bold ? fsBold : 0, label, cap.wrap, false, SkinRect{});
            } else {
                // Without a valid colour only the text is handed over, and the description's size,
                // alignment and weight are not used.
                SetCaption(page, name, text);
            }
        }
        if (c.sampleChecked)
            SetChecked(page, name, true);
        if (c.hidden)
            SetControlVisible(page, name, false);
    }
    Repaint(page, "", true);
    for (const skingen::Control& c : description.controls) {
        if (!c.samplePicture.empty()) {
            LoadPicture(page, QString::fromStdString(c.name), skins,
                        QString::fromStdString(c.samplePicture));
        }
    }
}

// Loads one page through the engine, prepares it and takes its work image. Then it adds the list
// and area samples, which are drawn by the same helpers as in contact_sheet.cpp, and cuts the
// window shape. Returns nothing when the page cannot be created.
std::optional<QImage> Compose(const skingen::Page& description, const fs::path& skins, int language,
                              QWidget* owner) {
    TSkin* page = CreateSkinPageOwnImage(skins, QString::fromStdString(description.ini), owner, {},
                                         0, 0, 0, 0);
    if (!page)
        return std::nullopt;
    // The program's page font: the English, German and French tables name Arial.
    SetPageFont(page, "Arial", 0, false);
    // Runs after SetPageFont, so the page font is in place when the captions are set and the page
    // is repainted.
    Prepare(page, description, skins, language);
    // In a 32-bit format setPixel takes a colour value, as the mask step below needs; in an
    // indexed image it would take a palette index.
    QImage img = page->Work().Wrap().convertToFormat(QImage::Format_RGB32);
    {
        // The enclosing block ends the painter before the mask step writes pixels and before img
        // is returned.
        QPainter p(&img);
        for (const skingen::Control& c : description.controls) {
            if (c.look == skingen::Look::Area)
                skingen::DrawWidgetSample(p, c.rect);
            skingen::DrawListSample(p, c);
        }
    }
    if (description.shaped && !page->MaskFile.empty()) {
        QImage mask(QString::fromStdString(page->MaskFile.string()));
        // Both sizes bound the loops, so a smaller mask cuts only the area it covers, and one that
        // fails to load has size 0 and cuts nothing. White marks the outside; the alpha byte is
        // masked off before comparing.
        for (int y = 0; y < img.height() && y < mask.height(); ++y)
            for (int x = 0; x < img.width() && x < mask.width(); ++x)
                if ((mask.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                    img.setPixel(x, y, skingen::kSheetColour);
    }
    // Comes last, because the work image and the mask path are both read from the page above.
    DestroySkinPage(page);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    // QApplication chooses its platform plugin when it is constructed, so the default has to be
    // set before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fs::path skins, out;
    // Arguments are read as key and value pairs. A last key without a value is ignored, so
    // "--skins a --out" leaves out empty and ends in the usage message. Unknown keys are skipped
    // together with their value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--skins")
            skins = argv[i + 1];
        else if (key == "--out")
            out = argv[i + 1];
    }
    if (skins.empty() || out.empty()) {
        std::fprintf(stderr, "usage: skinsheet --skins DIR --out DIR\n");
        return 1;
    }
    const std::vector<skingen::Page> pages = skingen::AllPages();
    // A widget can exist only after the QApplication. This one is never shown and serves as owner
    // for each page in turn.
    QWidget owner;
    for (const auto& [code, language] : skingen::kSheetLanguages) {
        fs::create_directories(out / code);
        std::vector<QImage> images;
        std::optional<QImage> devicePage;
        // All pages are composed before any is saved, since the device page may come later in the
        // list than the page that shows it. The images keep the order of pages, and the loops
        // below rely on that.
        for (const skingen::Page& page : pages) {
            auto img = Compose(page, skins, language, &owner);
            if (!img) {
                std::fprintf(stderr, "skinsheet: %s does not load\n", page.ini.c_str());
                return 1;
            }
            if (page.ini == "K8/skin_performance.ini")
                devicePage = *img;
            images.push_back(*img);
        }
        // The program lays the device page over the main window's "Page Pos".
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // Pages without this control give null and are saved as composed. The device page goes
            // on top of the finished picture, over whatever was drawn there.
            const skingen::Control* pos = pages[i].Find("Page Pos");
            if (pos && devicePage) {
                QPainter p(&images[i]);
                p.drawImage(pos->rect.topLeft(), *devicePage);
            }
            const fs::path file = out / code / (pages[i].Stem() + ".png");
            if (!images[i].save(QString::fromStdString(file.string()), "PNG")) {
                std::fprintf(stderr, "skinsheet: cannot write %s\n", file.c_str());
                return 1;
            }
        }
        std::vector<std::string> labels;
        labels.reserve(pages.size());
        for (const skingen::Page& page : pages)
            labels.push_back(page.ini);
        std::string error;
        if (!skingen::WriteSheet(images, labels,
                                 (out / (std::string("contact-sheet-") + code + ".png")).string(),
                                 &error)) {
            std::fprintf(stderr, "skinsheet: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
