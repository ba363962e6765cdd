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

#ifdef HARROW_HAVE_LANGUAGE_TABLES
#include "core/language_tables.h"
#endif

namespace fs = std::filesystem;

namespace {

TColorRef Ref(QColor c) {
    return MakeRgb(c.red(), c.green(), c.blue());
}

QString Text(const skingen::Control& c, int language) {
    if (!c.caption)
        return {};
    if (c.caption->row < 0)
        return c.caption->text;
#ifdef HARROW_HAVE_LANGUAGE_TABLES
    return QString::fromStdU16String(core::LanguageRow(language, c.caption->row)) + c.caption->text;
#else
    (void)language;
    return QString::fromStdString(c.name);
#endif
}

void Prepare(TSkin* page, const skingen::Page& description, const fs::path& skins, int language) {
    using skingen::Look;
    for (const skingen::Control& c : description.controls) {
        const QString name = QString::fromStdString(c.name);
        switch (c.look) {
            case Look::Track:
                MakeTrackBar(page, name, 0, 1000, static_cast<int>(c.sampleTrack * 1000), false,
                             true, false, 0, 0, 0, 0, false);
                break;
            case Look::Spin:
                MakeSpinBox(page, name, 0, 10, 0, false, "");
                break;
            case Look::Progress:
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
                if (c.sampleFill && description.colorMask) {
                    MakeColorOverlay(page, name, 0, 100);
                    SetOverlayColor(page, name, Ref(*c.sampleFill), 100, false);
                }
                if (!c.samplePicture.empty())
                    MakePicture(page, name, "");
                break;
            default:
                break;
        }
        const QString text = Text(c, language);
        if (c.caption && !text.isEmpty()) {
            const skingen::Caption& cap = *c.caption;
            const bool label = c.look == Look::None;
            if (cap.colour.isValid()) {
                const TColorRef normal = Ref(cap.colour);
                SetCaptionFourColors(page, name, text, cap.align, cap.size, normal,
                                     label ? normal : MakeRgb(0xC0, 0xC0, 0xC0),
                                     label ? normal : MakeRgb(0xFF, 0xFF, 0xFF),
                                     label ? normal : MakeRgb(0x4B, 0x4B, 0x4B),
                                     cap.bold ? fsBold : 0, label, cap.wrap, false, SkinRect{});
            } else {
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

std::optional<QImage> Compose(const skingen::Page& description, const fs::path& skins, int language,
                              QWidget* owner) {
    TSkin* page = CreateSkinPageOwnImage(skins, QString::fromStdString(description.ini), owner, {},
                                         0, 0, 0, 0);
    if (!page)
        return std::nullopt;
    // The program's page font: the English and German tables name Arial.
    SetPageFont(page, "Arial", 0, false);
    Prepare(page, description, skins, language);
    QImage img = page->WorkBitmap.Wrap().convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&img);
        for (const skingen::Control& c : description.controls) {
            if (c.look == skingen::Look::Area)
                skingen::DrawWidgetSample(p, c.rect);
            skingen::DrawListSample(p, c);
        }
    }
    if (description.shaped && !page->MaskFile.empty()) {
        QImage mask(QString::fromStdString(page->MaskFile.string()));
        for (int y = 0; y < img.height() && y < mask.height(); ++y)
            for (int x = 0; x < img.width() && x < mask.width(); ++x)
                if ((mask.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                    img.setPixel(x, y, qRgb(0x40, 0x42, 0x48));
    }
    DestroySkinPage(page);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fs::path skins, out;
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
    QWidget owner;
    const std::pair<const char*, int> languages[] = {{"en", 0}, {"de", 4}};
    for (const auto& [code, language] : languages) {
        fs::create_directories(out / code);
        std::vector<QImage> images;
        std::optional<QImage> devicePage;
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
            const skingen::Control* pos = pages[i].Find("Page Pos");
            if (pos && devicePage) {
                QPainter p(&images[i]);
                p.drawImage(pos->rect.topLeft(), *devicePage);
            }
            images[i].save(
                QString::fromStdString((out / code / (pages[i].Stem() + ".png")).string()), "PNG");
        }
        const int margin = 24, label = 22, maxRow = 1960;
        std::vector<QPoint> at;
        int x = margin, y = margin, rowHeight = 0, width = 0;
        for (const QImage& s : images) {
            if (x + s.width() > maxRow && x > margin) {
                x = margin;
                y += rowHeight + label + margin;
                rowHeight = 0;
            }
            at.emplace_back(x, y + label);
            x += s.width() + margin;
            width = std::max(width, x);
            rowHeight = std::max(rowHeight, s.height());
        }
        QImage sheet(width, y + rowHeight + label + margin, QImage::Format_RGB32);
        sheet.fill(QColor(0x40, 0x42, 0x48));
        QPainter p(&sheet);
        QFont f("Arial");
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(QColor(0xE0, 0xE0, 0xE0));
        for (std::size_t i = 0; i < images.size(); ++i) {
            p.drawText(at[i] + QPoint(0, -6), QString::fromStdString(pages[i].ini));
            p.drawImage(at[i], images[i]);
        }
        p.end();
        sheet.save(QString::fromStdString(
                       (out / (std::string("contact-sheet-") + code + ".png")).string()),
                   "PNG");
    }
    return 0;
}
