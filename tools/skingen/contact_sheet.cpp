/*
 * Builds, for each language, a sample picture of each page, saves it as a PNG and passes the whole
 * set to WriteSheet. The pages are rendered once, before the language loop, because Render takes
 * no language. Sample then copies a page's normal state and lays each control's sample content
 * over it in list order, the caption last. The performance page is sampled first because the "Page
 * Pos" control shows it. Captions that do not fit are collected and printed to stderr without
 * failing the run, while a picture that cannot be written ends it.
 */
#include "tools/skingen/contact_sheet.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "tools/skingen/draw.h"
#include "tools/skingen/palette.h"
#include "tools/skingen/shared_files.h"
#include "tools/skingen/sheet_layout.h"

namespace skingen {
namespace {

// Turns the caption's point size into pixels at 96 dpi. Adding 36, half the divisor, rounds to the
// nearest pixel: size 14 gives (1344 + 36) / 72 = 19, where plain division would give 18.
QFont CaptionFont(const Caption& cap) {
    QFont f("Arial");
    f.setPixelSize((cap.size * 96 + 36) / 72);
    f.setBold(cap.bold);
    return f;
}

// Draws the caption as the engine does: inset 4 for left or right alignment, vertically
// centred, one line with an end ellipsis, or word-wrapped as a centred block. Returns
// false when the text does not fit.
bool DrawCaption(QPainter& p, const Control& c, const QString& text, QColor colour) {
    // The caption must be present, as it is dereferenced without a check.
    const Caption& cap = *c.caption;
    QFont font = CaptionFont(cap);
    QFontMetrics fm(font);
    QRect r = c.CaptionRect();
    QRect inner = r;
    int flags = Qt::AlignVCenter;
    if (cap.align < 0) {
        inner.setLeft(r.left() + 4);
        flags |= Qt::AlignLeft;
    } else if (cap.align > 0) {
        inner.setRight(r.right() - 4);
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignHCenter;
    }
    bool fits;
    QString shown = text;
    if (cap.wrap) {
        // The wrapped bounding rectangle may grow beyond inner, which is how an overflow shows: in
        // height with too many lines, in width when a single word is longer than a line.
        QRect need = fm.boundingRect(inner, flags | Qt::TextWordWrap, text);
        fits = need.height() <= inner.height() && need.width() <= inner.width();
        flags |= Qt::TextWordWrap;
    } else {
        // The full text is measured, not the elided one, which is shortened to the width and would
        // hide the overflow. The height has two pixels of slack, so a 20-pixel font passes in an
        // 18-pixel box.
        fits = fm.horizontalAdvance(text) <= inner.width() && fm.height() <= inner.height() + 2;
        shown = fm.elidedText(text, Qt::ElideRight, inner.width());
    }
    // Save and restore keep this caption's clip, font and pen from reaching the controls drawn
    // after it.
    p.save();
    p.setClipRect(r);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(inner, flags, shown);
    p.restore();
    return fits;
}

// Copies the thumb pixel by pixel and leaves out the key colour, so that the track already drawn
// shows through there.
void DrawThumb(QPainter& p, QPoint at) {
    QImage t = ThumbImage(false, true);
    QRgb key = ThumbKey().rgb();
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (t.pixel(x, y) != key)
                p.fillRect(at.x() + x, at.y() + y, 1, 1, QColor(t.pixel(x, y)));
}

// Spreads three blends of 256 steps over the width: red to blue, blue to green, green to red. With
// a width of 192 each column advances the phase by 4, so column 64 is pure blue, column 128 pure
// green, and the last column, at phase 764, is (252, 3, 0). The phase stays below 768, so seg is
// at most 2.
void FillSpectrum(QImage& img, QRect r) {
    for (int x = r.left(); x <= r.right(); ++x) {
        double phase = (x - r.left()) * 768.0 / r.width();
        int seg = static_cast<int>(phase / 256), e = static_cast<int>(phase) % 256;
        QColor c = seg == 1   ? QColor(0, e, 255 - e)
                   : seg == 2 ? QColor(e, 255 - e, 0)
                              : QColor(255 - e, 0, e);
        for (int y = r.top(); y <= r.bottom(); ++y)
            img.setPixel(x, y, c.rgb());
    }
}

// Composes one page. Of the rendered states, 0 is the base, 2 supplies checked controls and the
// filled part of tracks and progress bars, and 4 supplies hidden controls. The steps for a control
// run from bottom to top, so moving one changes what covers what.
QImage Sample(const Page& page, const RenderedPage& rendered, int language,
              const std::string& skinDir, const QImage* devicePage,
              std::vector<std::string>* overflow) {
    // A copy, because the rendered page is used again for the next language.
    QImage img = rendered.states[0].copy();
    const QImage& down = rendered.states[2];
    QPainter p(&img);
    for (const Control& c : page.controls) {
        // With no device page, as when the device page itself is being sampled, this control is
        // treated like the others.
        if (c.name == "Page Pos" && devicePage) {
            p.drawImage(c.rect.topLeft(), *devicePage);
            continue;
        }
        if (c.hidden) {
            p.drawImage(c.rect.topLeft(), rendered.states[4].copy(c.rect));
            continue;
        }
        // The picture is drawn unscaled from its top left corner and cropped to the control. One
        // that does not load is skipped, leaving the rendered look.
        if (!c.samplePicture.empty()) {
            QImage pic(QString::fromStdString(skinDir + "/" + c.samplePicture));
            if (!pic.isNull())
                p.drawImage(c.rect.topLeft(), pic, QRect(QPoint(0, 0), c.rect.size()));
        }
        if (c.look == Look::Area)
            DrawWidgetSample(p, c.rect);
        DrawListSample(p, c);
        if (c.sampleChecked)
            p.drawImage(c.rect.topLeft(), down.copy(c.rect));
        if (c.look == Look::Track && c.sampleTrack >= 0) {
            // The thumb's left edge moves over the width less 16 pixels, rounded to the nearest
            // pixel. A 186-pixel track at 208/255 has a travel of 170 and puts the thumb at offset
            // 139. The fill reaches 8 pixels past that edge, 147 in all, and the thumb is drawn
            // over its end.
            const int travel = c.rect.width() - 16;
            const int left = c.rect.left() + static_cast<int>(c.sampleTrack * travel + 0.5);
            QRect fill(c.rect.left(), c.rect.top(), left + 8 - c.rect.left(), c.rect.height());
            p.drawImage(fill.topLeft(), down.copy(fill));
            DrawThumb(p, QPoint(left, c.rect.top()));
        }
        if (c.look == Look::Progress && c.sampleTrack >= 0) {
            QRect fill(c.rect.left(), c.rect.top(),
                       static_cast<int>(c.rect.width() * c.sampleTrack), c.rect.height());
            p.drawImage(fill.topLeft(), down.copy(fill));
        }
        if (c.look == Look::Swatch && c.textArea) {
            if (c.sampleSpectrum) {
                // The painter is closed while pixels are written straight into img, then reopened
                // for the remaining controls.
                p.end();
                FillSpectrum(img, *c.textArea);
                p.begin(&img);
            } else if (c.sampleFill) {
                p.fillRect(*c.textArea, *c.sampleFill);
            }
        }
        if (c.look == Look::None && c.sampleFill && page.colorMask) {
            // An LED overlay: mask pixels of key 0 take the colour (alpha 100 of 256).
            p.end();
            for (int y = c.rect.top(); y < c.rect.bottom() + 1; ++y) {
                for (int x = c.rect.left(); x < c.rect.right() + 1; ++x) {
                    if (rendered.colourMask.pixel(x, y) != qRgb(0, 0, 0))
                        continue;
                    QColor under(img.pixel(x, y)), f = *c.sampleFill;
                    // The weights add up to 256, so the shift by 8 brings the sum back to 0..255
                    // and mixing equal values changes nothing. A colour of 255 over a pixel of 40
                    // gives (25500 + 6240) >> 8 = 123.
                    auto mix = [](int colour, int pixel) {
                        return (100 * colour + 156 * pixel) >> 8;
                    };
                    img.setPixel(x, y,
                                 qRgb(mix(f.red(), under.red()), mix(f.green(), under.green()),
                                      mix(f.blue(), under.blue())));
                }
            }
            p.begin(&img);
        }
        QString text = SampleCaption(c, language);
        if (text.isEmpty())
            continue;
        QColor colour = c.caption->colour;
        if (c.sampleChecked && c.look != Look::None)
            colour = pal::White;
        // A caption without a valid colour gets the inverse of the control's centre pixel. It is
        // read from the normal state, not from img, so samples drawn above do not affect it.
        if (!colour.isValid()) {
            QColor base(rendered.states[0].pixel(c.rect.center()));
            colour = QColor(255 - base.red(), 255 - base.green(), 255 - base.blue());
        }
        // A caption that does not fit is still drawn, then framed with dashes. The frame is one
        // pixel smaller each way because drawRect with a one-pixel pen covers one pixel more than
        // the rectangle's size.
        if (!DrawCaption(p, c, text, colour)) {
            overflow->push_back(page.ini + ": \"" + c.name + "\" does not fit \"" +
                                text.toStdString() + "\"");
            p.setPen(QPen(QColor(255, 0, 200), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(c.CaptionRect().adjusted(0, 0, -1, -1));
        }
    }
    p.end();
    if (page.shaped) {
        // Show the window as the mask cuts it.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (rendered.mask.pixel(x, y) == qRgb(255, 255, 255))
                    img.setPixel(x, y, kSheetColour);
    }
    return img;
}

}  // namespace

bool WriteContactSheets(const std::vector<Page>& pages, const std::string& skinDir,
                        const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    std::vector<RenderedPage> rendered;
    rendered.reserve(pages.size());
    for (const Page& page : pages)
        rendered.push_back(Render(page));
    for (const SheetLanguage& lang : kSheetLanguages) {
        const fs::path out = fs::path(dir) / lang.code;
        std::error_code ec;
        // The error code is not looked at here; if the directory is missing, the first save below
        // fails and reports it.
        fs::create_directories(out, ec);
        std::vector<std::string> overflow;
        std::vector<QImage> samples;
        // The main window shows the first device page in its page area.
        std::optional<QImage> devicePage;
        // A pass of its own, so that the device page may stand anywhere in the list. Its overflow
        // is dropped because the next loop samples the same page again and reports it there.
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].ini == "K8/skin_performance.ini") {
                std::vector<std::string> ignored;
                devicePage = Sample(pages[i], rendered[i], lang.index, skinDir, nullptr, &ignored);
            }
        }
        for (std::size_t i = 0; i < pages.size(); ++i) {
            samples.push_back(Sample(pages[i], rendered[i], lang.index, skinDir,
                                     devicePage ? &*devicePage : nullptr, &overflow));
            const fs::path file = out / (pages[i].Stem() + ".png");
            // Stops at the first failure. Pictures already saved stay on disk, and this language's
            // overflow messages are not printed.
            if (!samples.back().save(QString::fromStdString(file.string()), "PNG")) {
                *error = "cannot write " + file.string();
                return false;
            }
        }
        // The labels follow the order of pages, as the samples do, so the two match by index.
        std::vector<std::string> labels;
        labels.reserve(pages.size());
        for (const Page& page : pages)
            labels.push_back(page.ini);
        const fs::path sheet = fs::path(dir) / (std::string("contact-sheet-") + lang.code + ".png");
        if (!WriteSheet(samples, labels, sheet.string(), error))
            return false;
        for (const std::string& o : overflow)
            std::fprintf(stderr, "skingen: %s: %s\n", lang.code, o.c_str());
    }
    return true;
}

}  // namespace skingen
