/*
 * Supplies sample captions and composes page images into one PNG. WriteSheet works in two passes:
 * the first places the images in rows and finds the sheet's size, the second paints them at the
 * stored positions, so the sheet is allocated only once its size is known.
 */
#include "tools/skingen/sheet_layout.h"

#include <QFont>
#include <QPainter>
#include <algorithm>

#ifdef HARROW_HAVE_LANGUAGE_TABLES
#include "core/language_tables.h"
#endif

namespace skingen {

QString SampleCaption(const Control& c, int language) {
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

bool WriteSheet(const std::vector<QImage>& pages, const std::vector<std::string>& labels,
                const std::string& file, std::string* error) {
    const int margin = 24, label = 22, maxRow = 1960;
    std::vector<QPoint> at;
    int x = margin, y = margin, rowHeight = 0, width = 0;
    for (const QImage& s : pages) {
        // The second condition stops a page wider than the limit from wrapping out of an empty
        // row. With pages 900 wide, the first two start at 24 and 948; the third would reach 1872
        // + 900 and wraps.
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
    // y stops at the top of the last row, so that row's own height is added here.
    QImage sheet(width, y + rowHeight + label + margin, QImage::Format_RGB32);
    sheet.fill(kSheetColour);
    QPainter p(&sheet);
    QFont f("Arial");
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i < labels.size())
            p.drawText(at[i] + QPoint(0, -6), QString::fromStdString(labels[i]));
        p.drawImage(at[i], pages[i]);
    }
    p.end();
    if (!sheet.save(QString::fromStdString(file), "PNG")) {
        *error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace skingen
