/*
 * Paints one row of the event list in a single pass: a background chosen by selection and row
 * parity, then the row number, two vector pictures and the elided text, each in its own column
 * rectangle. The row kind comes from the low half of the item's tag and decides both pictures. The
 * picture helpers draw around the centre of the rectangle they get and restore the painter before
 * returning, so the pen and font set by the caller stay valid.
 */
#include "macro/event_row_delegate.h"

#include <QPainter>
#include <algorithm>

#include "core/macro_event_list.h"

namespace macropage {
namespace {

// The device and action pictures of the rows.
void DrawDeviceIcon(QPainter& g, const QRect& r, core::EventRowKind kind) {
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1.2));
    g.setBrush(Qt::NoBrush);
    const QPointF c = QRectF(r).center();
    // A kind without a case leaves the column empty.
    switch (kind) {
        case core::EventRowKind::kKeyPress:
        case core::EventRowKind::kKeyRelease: {
            const QRectF k(c.x() - 12, c.y() - 6, 24, 12);
            g.drawRoundedRect(k, 2, 2);
            for (int i = 0; i < 4; ++i)
                g.drawPoint(QPointF(k.left() + 4 + i * 5, k.top() + 4));
            g.drawLine(QPointF(k.left() + 6, k.bottom() - 3),
                       QPointF(k.right() - 6, k.bottom() - 3));
            break;
        }
        case core::EventRowKind::kMousePress:
        case core::EventRowKind::kMouseRelease:
            g.drawRoundedRect(QRectF(c.x() - 5, c.y() - 8, 10, 16), 5, 5);
            g.drawLine(QPointF(c.x(), c.y() - 8), QPointF(c.x(), c.y() - 2));
            break;
        case core::EventRowKind::kDelay:
            g.drawEllipse(c, 7, 7);
            g.drawLine(c, QPointF(c.x(), c.y() - 5));
            g.drawLine(c, QPointF(c.x() + 4, c.y()));
            break;
    }
    g.restore();
}

void DrawActionIcon(QPainter& g, const QRect& r, core::EventRowKind kind) {
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = QRectF(r).center();
    // Every kind other than the two presses and the delay is drawn as a release.
    const bool down =
        kind == core::EventRowKind::kKeyPress || kind == core::EventRowKind::kMousePress;
    if (kind == core::EventRowKind::kDelay) {
        g.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1.2));
        g.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
        g.drawLine(QPointF(c.x() - 5, c.y() - 3), QPointF(c.x() - 5, c.y() + 3));
        g.drawLine(QPointF(c.x() + 5, c.y() - 3), QPointF(c.x() + 5, c.y() + 3));
    } else {
        g.setPen(Qt::NoPen);
        g.setBrush(down ? QColor(0xE0, 0x30, 0x30) : QColor(0x40, 0xB0, 0x60));
        // The sign flips the triangle about its centre: for a press the base lies at y - 3 and the
        // tip at y + 4, for a release the base at y + 3 and the tip at y - 4.
        const double s = down ? 1 : -1;
        const QPointF tri[3] = {
            {c.x() - 5, c.y() - 3 * s}, {c.x() + 5, c.y() - 3 * s}, {c.x(), c.y() + 4 * s}};
        g.drawPolygon(tri, 3);
    }
    g.restore();
}

}  // namespace

void EventRowDelegate::paint(QPainter* g, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QRect r = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    g->save();
    // Selected rows: a third of the way towards a light blue.
    g->fillRect(r, selected
                       ? QColor((172 * 0x20 + 13944) / 256, (172 * 0x20 + 16968) / 256,
                                (172 * 0x24 + 20160) / 256)
                       : (index.row() % 2 ? QColor(0x26, 0x26, 0x2B) : QColor(0x20, 0x20, 0x24)));
    // The upper 16 bits carry the event word and must be masked off: a tag of 0x00050002 gives
    // kind 2.
    const auto kind = static_cast<core::EventRowKind>(index.data(kRowTagRole).toUInt() & 0xFFFF);
    // Only the left edge and width of a column are used, relative to the row, so the columns
    // follow the row when the view scrolls.
    auto column = [&](int i) {
        return QRect(r.left() + columns_[i].left(), r.top(), columns_[i].width(), r.height());
    };
    g->setPen(QColor(0xC0, 0xC0, 0xC0));
    g->setFont(option.font);
    g->drawText(column(0), Qt::AlignCenter, QString::number(index.row() + 1));
    DrawDeviceIcon(*g, column(1), kind);
    DrawActionIcon(*g, column(2), kind);
    // The text starts 4 pixels in and ends at the row's edge if the column is wider. With a column
    // from 100 to 299 and a row ending at 249, it is elided to 146 pixels.
    QRect text = column(3).adjusted(4, 0, 0, 0);
    text.setRight(std::min(text.right(), r.right()));
    g->setPen(QColor(0xFF, 0xFF, 0xFF));
    g->drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter,
        option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    if (option.state & QStyle::State_HasFocus) {
        g->setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
        // A one pixel outline reaches one pixel past the rectangle's size, so it is shrunk to stay
        // inside the row.
        g->drawRect(r.adjusted(0, 0, -1, -1));
    }
    g->restore();
}

}  // namespace macropage
