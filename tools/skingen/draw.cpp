/*
 * Paints every surface, control look and glyph of the skin with QPainter, using the shared
 * palette. DrawLook is the entry for controls: it picks a helper by the control's look and hands
 * it the state, and the helper derives colours and geometry from that state and the control's
 * rectangle. The control helpers leave pen and brush changed and count on the save and restore in
 * DrawLook. Glyphs are laid out in fractions of a box, so one description serves icons, arrows and
 * list cells of differing sizes. The window, card and separator functions neither restore pen and
 * brush nor set antialiasing, so the caller's render hints apply.
 */
#include "tools/skingen/draw.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "tools/skingen/palette.h"

namespace skingen {
namespace {

// Corner radius in pixels for faces that don't choose their own; the spin column passes 3 and the
// icon tile 6.
constexpr double kRadius = 4.0;

// The top colour is the thin highlight under the upper border. Setting it equal to the face
// switches the highlight off in RoundedFace.
struct Colours {
    QColor face, edge, top, ink;
};

// Face, border and glyph colours of a push button in each state.
Colours ButtonColours(State s) {
    // Down and Disable repeat the face colour as the top colour, so pressed and disabled buttons
    // look flat. The default case serves Normal.
    switch (s) {
        case State::Over:
            return {pal::OverFace, pal::OverBorder, pal::OverFace.lighter(115), pal::Text};
        case State::Down:
            return {pal::DownFace, pal::Accent, pal::DownFace, pal::White};
        case State::Disable:
            return {pal::DisFace, pal::DisBorder, pal::DisFace, pal::TextOff};
        default:
            return {pal::Face, pal::Border, pal::FaceTop, pal::TextDim};
    }
}

// Builds the border from two fills instead of a stroke: the whole rectangle in the edge colour,
// then the face one pixel smaller on each side. The inner radius is one less, 3 inside 4 by
// default, which keeps the border equally thick around the corners.
void RoundedFace(QPainter& p, QRectF r, const Colours& c, double radius = kRadius) {
    p.setPen(Qt::NoPen);
    p.setBrush(c.edge);
    p.drawRoundedRect(r, radius, radius);
    QRectF inner = r.adjusted(1, 1, -1, -1);
    p.setBrush(c.face);
    p.drawRoundedRect(inner, radius - 1, radius - 1);
    // The highlight starts and ends one radius in from the sides, clear of the corner curves. The
    // half pixel puts the one-pixel pen on the centre of a pixel row, so it isn't smeared over
    // two.
    if (c.top != c.face) {
        p.setPen(QPen(c.top, 1));
        p.drawLine(QPointF(inner.left() + radius, inner.top() + 0.5),
                   QPointF(inner.right() - radius, inner.top() + 0.5));
    }
}

// Square for a check or radio mark, two pixels in from the left and centred vertically. Dividing
// by 2.0 keeps half pixels: a mark of 18 in a control 25 high starts 3.5 below the top.
QRectF Box(const Control& c, int size) {
    QRect r = c.rect;
    return QRectF(r.left() + 2, r.top() + (r.height() - size) / 2.0, size, size);
}

// Draws a check box, or a radio button when round is set. Down is the ticked state here, not just
// a pressed look, so it alone brings the tick or the dot.
void DrawCheck(QPainter& p, const Control& c, State s, bool round) {
    QRectF b = Box(c, 18);
    QColor edge = s == State::Over      ? pal::OverBorder
                  : s == State::Down    ? pal::Accent
                  : s == State::Disable ? pal::DisBorder
                                        : pal::TextDim;
    QColor fill = s == State::Down ? pal::Accent : pal::Field;
    // A ticked radio button keeps the field colour inside. With the accent fill of the check box,
    // the accent dot drawn below would vanish into it.
    if (s == State::Down && round)
        fill = pal::Field;
    p.setPen(QPen(edge, 1.5));
    p.setBrush(fill);
    if (round) {
        // An inset of 0.75 is half the pen width of 1.5, so the outline stays inside the box.
        p.drawEllipse(b.adjusted(0.75, 0.75, -0.75, -0.75));
        if (s == State::Down) {
            p.setPen(Qt::NoPen);
            p.setBrush(pal::Accent);
            // Five pixels off each side of the 18-pixel box leave a dot 8 pixels across.
            p.drawEllipse(b.adjusted(5, 5, -5, -5));
        }
    } else {
        p.drawRoundedRect(b.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
        if (s == State::Down) {
            QPen tick(pal::White, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(tick);
            p.setBrush(Qt::NoBrush);
            QPolygonF t;
            // The tick's points are pixel offsets for a box of 18 and don't scale. Changing the
            // size passed to Box means changing these too.
            t << QPointF(b.left() + 4.5, b.top() + 9.5) << QPointF(b.left() + 7.5, b.top() + 12.5)
              << QPointF(b.left() + 13.5, b.top() + 5.5);
            p.drawPolyline(t);
        }
    }
}

// Draws a pill of 34 by 18 pixels at the left of the control, centred vertically. Down is the
// switched-on state: accent colours, with the knob at the right end.
void DrawSwitch(QPainter& p, const Control& c, State s) {
    QRect r = c.rect;
    QRectF pill(r.left() + 2, r.top() + (r.height() - 18) / 2.0, 34, 18);
    QColor track = s == State::Down ? pal::AccentDark : pal::Groove;
    QColor edge = s == State::Over      ? pal::OverBorder
                  : s == State::Down    ? pal::Accent
                  : s == State::Disable ? pal::DisBorder
                                        : pal::Border;
    if (s == State::Disable)
        track = pal::DisFace;
    p.setPen(QPen(edge, 1));
    p.setBrush(track);
    p.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    // The knob is 14 wide and keeps two pixels from either end: switched off it covers 2 to 16
    // within the pill, switched on 18 to 32.
    double kx = s == State::Down ? pill.right() - 16 : pill.left() + 2;
    QColor knob = s == State::Down      ? pal::White
                  : s == State::Over    ? pal::Text
                  : s == State::Disable ? pal::TextOff
                                        : pal::TextDim;
    p.setPen(Qt::NoPen);
    p.setBrush(knob);
    p.drawEllipse(QRectF(kx, pill.top() + 2, 14, 14));
}

// Only Over and Down paint anything. In the other states the page background shows through.
void DrawTab(QPainter& p, const Control& c, State s) {
    QRectF r = c.rect;
    if (s == State::Over || s == State::Down) {
        QColor face = s == State::Down ? QColor(0x24, 0x24, 0x28) : QColor(0x20, 0x20, 0x24);
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        QPainterPath path;
        path.addRoundedRect(r, 6, 6);
        QPainterPath cut;
        cut.addRect(r.adjusted(0, r.height() / 2, 0, 0));
        // Uniting the rounded rectangle with a plain one over the lower half squares off the
        // bottom corners, so only the top ones stay round.
        p.drawPath(path.united(cut));
    }
    if (s == State::Down) {
        p.fillRect(QRectF(r.left(), r.bottom() - 2, r.width(), 3), pal::Accent);
    } else if (s == State::Over) {
        p.fillRect(QRectF(r.left(), r.bottom(), r.width(), 1), pal::TextDim);
    }
}

// Without focusRing, Over and Down look like Normal and only Disable changes the border. The spin
// box and the list use it that way; the field look passes true and reacts to the pointer.
void DrawField(QPainter& p, QRectF r, State s, bool focusRing) {
    QColor edge = s == State::Disable ? pal::DisBorder : QColor(0x33, 0x33, 0x38);
    if (focusRing && s == State::Over)
        edge = pal::OverBorder;
    if (focusRing && s == State::Down)
        edge = pal::Accent;
    p.setPen(QPen(edge, 1));
    p.setBrush(s == State::Down && focusRing ? pal::DownFace : pal::Field);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

// The orientation comes from the shape alone: a control taller than wide is vertical, and a square
// one counts as horizontal. The groove is 4 pixels thick, centred, and stops 4 pixels short of
// both ends, so the control must be longer than 8 pixels.
void DrawTrack(QPainter& p, const Control& c, State s) {
    QRectF r = c.rect;
    bool vertical = r.height() > r.width();
    QRectF groove = vertical ? QRectF(r.center().x() - 2, r.top() + 4, 4, r.height() - 8)
                             : QRectF(r.left() + 4, r.center().y() - 2, r.width() - 8, 4);
    QColor colour = s == State::Down      ? pal::Accent
                    : s == State::Disable ? pal::DisFace
                                          : pal::Groove;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(groove, 2, 2);
    if (s == State::Down) {
        p.setBrush(pal::AccentHot);
        // Cuts the 4-pixel groove down to a bright line one pixel thick, the second pixel from its
        // left or top side.
        QRectF shine = vertical ? groove.adjusted(1, 0, -2, 0) : groove.adjusted(0, 1, 0, -2);
        p.drawRoundedRect(shine, 1, 1);
    }
}

// Splits the control into a 16-pixel arrow column at the right and a text field in what is left of
// it.
void DrawSpin(QPainter& p, const Control& c, State s) {
    QRect r = c.rect;
    // QRect::right() is the last pixel inside, not the edge after it, hence the added 1. With left
    // 10 and width 60, right() is 69, so the column runs from 54 to 70, flush with the control.
    QRectF col(r.right() + 1 - 16, r.top(), 16, r.height());
    Colours k = ButtonColours(s);
    // At rest the column takes the lighter top colour as its face. Face and top are then equal, so
    // RoundedFace leaves out the highlight line.
    if (s == State::Normal)
        k.face = pal::FaceTop;
    RoundedFace(p, col, k, 3);
    double mid = col.top() + col.height() / 2.0;
    p.setPen(QPen(k.edge, 1));
    p.drawLine(QPointF(col.left() + 2, mid), QPointF(col.right() - 2, mid));
    DrawGlyph(p, Glyph::Up, QRectF(col.left(), col.top(), 16, mid - col.top()), k.ink);
    DrawGlyph(p, Glyph::Down, QRectF(col.left(), mid, 16, col.bottom() - mid), k.ink);
    // One pixel stays free between field and column, and the test makes sure the field has a
    // positive width. A control 60 wide gets a field of 43, while one only 16 wide gets just the
    // arrows.
    if (col.left() > r.left() + 1) {
        DrawField(p, QRectF(r.left(), r.top(), col.left() - r.left() - 1, r.height()), s, false);
    }
}

void DrawSwatch(QPainter& p, const Control& c, State s) {
    QRectF r = c.rect;
    QColor edge = s == State::Down      ? pal::Accent
                  : s == State::Over    ? pal::OverBorder
                  : s == State::Disable ? pal::DisBorder
                                        : pal::Border;
    p.setPen(QPen(edge, s == State::Down ? 2 : 1));
    p.setBrush(pal::Field);
    // Half the pen width: 1 for the 2-pixel pen of Down, 0.5 for the 1-pixel pen otherwise. The
    // thicker border thus grows inwards and stays inside the control.
    double w = s == State::Down ? 1 : 0.5;
    p.drawRoundedRect(r.adjusted(w, w, -w, -w), 4, 4);
    // When the control has a text area, a dark plain rectangle is laid there over the field
    // colour.
    if (c.textArea) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1C, 0x1C, 0x20));
        p.drawRect(QRectF(*c.textArea));
    }
}

// A circle centred in the control, with the shorter side less 2 pixels as its box, so it stays
// round in an oblong rectangle. Disable has no colours of its own and looks like Normal.
void DrawBadge(QPainter& p, const Control& c, State s) {
    QRectF r = c.rect;
    double d = std::min(r.width(), r.height()) - 2;
    QRectF b(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
    QColor fill = s == State::Down ? pal::Accent : s == State::Over ? pal::OverFace : pal::Card;
    QColor edge = s == State::Down ? pal::Accent : s == State::Over ? pal::OverBorder : pal::Border;
    p.setPen(QPen(edge, 1.5));
    p.setBrush(fill);
    p.drawEllipse(b.adjusted(0.75, 0.75, -0.75, -0.75));
}

// Down and Over paint a full bar, with Over in the hotter accent; the other states paint the empty
// trough. The image always spans the whole control and knows nothing of a progress value.
void DrawProgress(QPainter& p, const Control& c, State s) {
    QRectF r = c.rect;
    p.setPen(Qt::NoPen);
    if (s == State::Down || s == State::Over) {
        p.setBrush(s == State::Over ? pal::AccentHot : pal::Accent);
        p.drawRoundedRect(r, 4, 4);
        // White at an alpha of 28 out of 255 lightens the upper half as a gloss and lets the bar
        // colour show through. It has to follow the bar fill.
        p.setBrush(QColor(255, 255, 255, 28));
        p.drawRoundedRect(QRectF(r.left() + 2, r.top() + 2, r.width() - 4, r.height() / 2 - 2), 2,
                          2);
    } else {
        p.setBrush(pal::Field);
        p.setPen(QPen(QColor(0x33, 0x33, 0x38), 1));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

// Draws a square glyph over a face that depends on the state. The close flag matters only for
// Over, where the face turns accent and the glyph white; a pressed close button looks like any
// other icon button.
void DrawIconButton(QPainter& p, const Control& c, State s, bool close) {
    QRectF r = c.rect;
    Colours k = ButtonColours(s);
    if (s == State::Normal) {
        // Quiet at rest: glyph only, on a faint face.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x22, 0x22, 0x26));
        p.drawRoundedRect(r, kRadius, kRadius);
    } else if (close && s == State::Over) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal::Accent);
        p.drawRoundedRect(r, kRadius, kRadius);
        k.ink = pal::White;
    } else if (s == State::Disable) {
        // Disabled buttons get no face at all, only this darker glyph straight on the background.
        k.ink = QColor(0x3A, 0x3A, 0x3F);
    } else {
        RoundedFace(p, r, k);
    }
    // Sizing by the shorter side keeps the glyph box square: a button of 30 by 24 gives 24 * 0.62
    // = 14.88 pixels each way.
    double g = std::min(r.width(), r.height()) * 0.62;
    DrawGlyph(p, c.glyph, QRectF(r.center().x() - g / 2, r.center().y() - g / 2, g, g), k.ink);
}

void DrawIconTile(QPainter& p, const Control& c, State s) {
    QRectF r = c.rect;
    Colours k = ButtonColours(s);
    // ButtonColours gives white ink for Down; a tile shows the accent colour in the glyph instead.
    if (s == State::Down)
        k.ink = pal::Accent, k.face = pal::DownFace;
    RoundedFace(p, r, k, 6);
    double g = std::min(r.width(), r.height()) * 0.6;
    DrawGlyph(p, c.glyph, QRectF(r.center().x() - g / 2, r.center().y() - g / 2, g, g), k.ink);
}

}  // namespace

// The radius of 12 has to stay equal to the one in DrawWindow and DrawDialog, or the drawn edge
// would no longer follow this outline.
QPainterPath WindowPath(QSize size) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 12, 12);
    return path;
}

// The background fills the whole rectangle, corners included, even for a shaped window. The
// corners are not cut here; shaped only adds the edge line.
void DrawWindow(QPainter& p, QSize size, bool shaped) {
    p.fillRect(QRect(QPoint(0, 0), size), pal::Window);
    if (shaped) {
        p.setPen(QPen(pal::WindowEdge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 12, 12);
    }
}

void DrawDialog(QPainter& p, QSize size, int titleHeight) {
    DrawWindow(p, size, true);
    QPainterPath strip;
    strip.addRect(QRectF(1, 1, size.width() - 2, titleHeight - 1));
    p.save();
    // The strip is a plain rectangle, so the clip keeps its upper corners inside the rounded
    // outline. The surrounding save and restore end the clip before the separator and the edge are
    // drawn.
    p.setClipPath(WindowPath(size).translated(0, 0));
    p.fillPath(strip, pal::Strip);
    p.restore();
    DrawSeparator(p, QPoint(1, titleHeight), QPoint(size.width() - 2, titleHeight));
    // The strip has just painted over part of the edge line in the upper corners, so the edge is
    // drawn a second time on top.
    p.setPen(QPen(pal::WindowEdge, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 12, 12);
}

void DrawCard(QPainter& p, QRect r) {
    p.setPen(QPen(pal::CardEdge, 1));
    p.setBrush(pal::Card);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// The end points name pixels, and both are included. Moving them by half a pixel to the pixel
// centres keeps a horizontal or vertical line one pixel thick and sharp under antialiasing.
void DrawSeparator(QPainter& p, QPoint from, QPoint to) {
    p.setPen(QPen(pal::CardEdge, 1));
    p.drawLine(QPointF(from) + QPointF(0.5, 0.5), QPointF(to) + QPointF(0.5, 0.5));
}

// Works out equal LED rectangles with gaps of 6 pixels, leaving half the bar's height free at both
// ends for the round caps. For a bar 200 by 20 at x 0 with 8 LEDs: cap 10, inner 200 - 20 - 42 =
// 138, width 17.
std::vector<QRect> LedRects(QRect r, int count) {
    std::vector<QRect> shapes;
    const int gap = 6, cap = r.height() / 2;
    int inner = r.width() - 2 * cap - (count - 1) * gap;
    int w = inner / count;
    // Integer division leaves a few pixels over, and half of them go to the left to centre the
    // row. In the example above 138 - 136 = 2 are left, so the first LED starts at 11 and the last
    // ends 11 pixels before the right end.
    int x = r.left() + cap + (inner - w * count) / 2;
    shapes.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        shapes.emplace_back(x + i * (w + gap), r.top() + 6, w, r.height() - 12);
    return shapes;
}

// Takes its shapes from LedRects, so a caller that asks for the same rectangle and count gets
// exactly the painted positions. A corner radius of half the height makes the bar a pill.
void DrawLedStrip(QPainter& p, QRect r, int count) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(pal::CardEdge, 1));
    p.setBrush(QColor(0x1A, 0x1A, 0x1E));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2.0, r.height() / 2.0);
    for (const QRect& led : LedRects(r, count))
        p.fillRect(led, pal::Led);
    p.restore();
}

// The widgets the program lays over an area: a colour field, or a hue bar when upright.
void DrawWidgetSample(QPainter& p, QRect r) {
    // A square area counts as a colour field; only a strictly taller one becomes a hue bar.
    if (r.height() > r.width()) {
        QLinearGradient hue(r.topLeft(), r.bottomLeft());
        // Seven stops step the hue down by 60 degrees: 0, 300, 240 and so on to 60 and 0 again.
        // The modulo turns the first 360 into 0, so the bar begins and ends in red.
        for (int i = 0; i <= 6; ++i)
            hue.setColorAt(i / 6.0, QColor::fromHsv((360 - i * 60) % 360, 255, 255));
        p.fillRect(r, hue);
        return;
    }
    // The field is made of two layers: white to red from left to right, then transparent to opaque
    // black from top to bottom. The order matters, because the first layer is opaque and would
    // hide the second.
    QLinearGradient sat(r.topLeft(), r.topRight());
    sat.setColorAt(0, Qt::white);
    sat.setColorAt(1, QColor(0xD0, 0x1E, 0x2E));
    p.fillRect(r, sat);
    QLinearGradient val(r.topLeft(), r.bottomLeft());
    val.setColorAt(0, QColor(0, 0, 0, 0));
    val.setColorAt(1, QColor(0, 0, 0, 255));
    p.fillRect(r, val);
}

// Does nothing for a control without sample rows, so callers may pass every control of a page.
void DrawListSample(QPainter& p, const Control& c) {
    if (c.sampleRows.empty() || c.sampleRowHeight <= 0)
        return;
    p.save();
    // Rows are laid out without checking whether they fit; the clip cuts off whatever runs past
    // the list.
    p.setClipRect(c.rect);
    QFont font("Arial");
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    // A copy, so that a list without columns can be given a single one starting at its left side.
    std::vector<int> cols = c.sampleColumns;
    if (cols.empty())
        cols.push_back(0);
    for (std::size_t i = 0; i < c.sampleRows.size(); ++i) {
        const int y = c.rect.top() + static_cast<int>(i) * c.sampleRowHeight;
        QRect row(c.rect.left(), y, c.rect.width(), c.sampleRowHeight);
        if (i == 1)
            p.fillRect(row, QColor(0x3A, 0x18, 0x1E));  // the selected row
        const QStringList cells = c.sampleRows[i].split('|');
        // Cells are matched to columns by position. Cells beyond the last column are dropped, and
        // a short row leaves its remaining columns blank.
        for (int k = 0; k < cells.size() && k < static_cast<int>(cols.size()); ++k) {
            const int left = c.rect.left() + cols[k];
            // Column values are offsets from the list's left side, and each cell reaches to the
            // next column. With the list at x 100 and columns 0 and 30, the first cell spans 100
            // to 130 and the second runs on to the list's right side.
            const int right = k + 1 < static_cast<int>(cols.size()) ? c.rect.left() + cols[k + 1]
                                                                    : c.rect.right();
            QRect cell(left, y, right - left, c.sampleRowHeight);
            const QString& t = cells[k];
            // Only a cell that equals one of these strings exactly becomes a glyph; longer text
            // that merely begins with such a letter is drawn as text.
            Glyph g = t == "^"   ? Glyph::Down
                      : t == "v" ? Glyph::Up
                      : t == "K" ? Glyph::Keyboard
                      : t == "M" ? Glyph::Mouse
                      : t == "D" ? Glyph::Clock
                                 : Glyph::None;
            if (g != Glyph::None) {
                const double s = c.sampleRowHeight - 6;
                DrawGlyph(p, g, QRectF(cell.center().x() - s / 2, y + 3, s, s),
                          g == Glyph::Down ? pal::Accent : pal::Text);
                continue;
            }
            // With several columns the first is dim and centred. A list with a single column is
            // left-aligned in the normal text colour.
            p.setPen(k == 0 && cols.size() > 1 ? pal::TextDim : pal::Text);
            p.drawText(
                cell.adjusted(4, 0, -2, 0),
                (cols.size() > 1 && k == 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
                t);
        }
    }
    p.restore();
}

// A hidden control returns before the painter is touched and leaves no pixels. The switch has no
// default, so a new look paints nothing until it gets a case here.
void DrawLook(QPainter& p, const Control& c, State s) {
    if (s == State::Hide)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (c.look) {
        case Look::None:
        case Look::Area:
            break;
        case Look::Button:
        case Look::Segment:
            RoundedFace(p, c.rect, ButtonColours(s));
            if (c.glyph != Glyph::None) {
                QRectF r = c.rect;
                // The glyph box is the button less 16 pixels at each side and 10 above and below,
                // and it isn't made square: a button of 64 by 44 gives 32 by 24. Buttons with a
                // glyph must be larger than 32 by 20.
                DrawGlyph(p, c.glyph, r.adjusted(16, 10, -16, -10), ButtonColours(s).ink);
            }
            break;
        case Look::Dropdown: {
            RoundedFace(p, c.rect, ButtonColours(s));
            QRectF r = c.rect;
            // A 14-pixel arrow box, centred vertically, that ends 10 pixels before the right edge.
            QRectF chev(r.right() - 24, r.center().y() - 7, 14, 14);
            DrawGlyph(p, Glyph::Down, chev, ButtonColours(s).ink);
            break;
        }
        case Look::Tab:
            DrawTab(p, c, s);
            break;
        case Look::Icon:
            DrawIconButton(p, c, s, false);
            break;
        case Look::CloseIcon:
            DrawIconButton(p, c, s, true);
            break;
        case Look::IconTile:
            DrawIconTile(p, c, s);
            break;
        case Look::Check:
            DrawCheck(p, c, s, false);
            break;
        case Look::Radio:
        case Look::RadioDot:
            DrawCheck(p, c, s, true);
            break;
        case Look::Switch:
            DrawSwitch(p, c, s);
            break;
        case Look::Field:
            DrawField(p, c.rect, s, true);
            break;
        case Look::List: {
            // Over and Down are folded into Normal, so a list doesn't react to the pointer.
            DrawField(p, c.rect, s == State::Disable ? s : State::Normal, false);
            break;
        }
        case Look::Track:
            DrawTrack(p, c, s);
            break;
        case Look::Spin:
            DrawSpin(p, c, s);
            break;
        case Look::Swatch:
            DrawSwatch(p, c, s);
            break;
        case Look::Badge:
            DrawBadge(p, c, s);
            break;
        case Look::Progress:
            DrawProgress(p, c, s);
            break;
    }
    p.restore();
}

// Draws one glyph stretched to the box, with points given as fractions from 0 to 1 of its width
// and height. It saves and restores the painter itself, so callers such as DrawListSample and
// DrawSpin can go on with their own pen afterwards.
void DrawGlyph(QPainter& p, Glyph g, QRectF b, QColor colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double w = b.width(), h = b.height();
    auto at = [&](double fx, double fy) { return QPointF(b.left() + fx * w, b.top() + fy * h); };
    // The pen is a ninth of the box width but at least 1.5 pixels, so small glyphs stay visible: a
    // width of 18 gives 2, while 12 would give 1.33 and is raised to 1.5.
    QPen pen(colour, std::max(1.5, w / 9.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    auto line = [&](double x1, double y1, double x2, double y2) {
        p.drawLine(at(x1, y1), at(x2, y2));
    };
    auto poly = [&](std::initializer_list<std::pair<double, double>> pts, bool closed = false) {
        QPolygonF pg;
        for (auto [x, y] : pts)
            pg << at(x, y);
        if (closed)
            p.drawPolygon(pg);
        else
            p.drawPolyline(pg);
    };
    // Position and size are fractions of the box, but the corner radius is in pixels and doesn't
    // grow with the glyph.
    auto rect = [&](double x, double y, double rw, double rh, double rad = 2) {
        p.drawRoundedRect(QRectF(at(x, y), at(x + rw, y + rh)), rad, rad);
    };
    switch (g) {
        case Glyph::None:
            break;
        case Glyph::Minimise:
            line(0.2, 0.62, 0.8, 0.62);
            break;
        case Glyph::Close:
            line(0.22, 0.22, 0.78, 0.78);
            line(0.78, 0.22, 0.22, 0.78);
            break;
        case Glyph::Help: {
            p.drawEllipse(QRectF(at(0.08, 0.08), at(0.92, 0.92)));
            QPainterPath q;
            q.moveTo(at(0.36, 0.38));
            q.cubicTo(at(0.36, 0.2), at(0.64, 0.2), at(0.64, 0.38));
            q.cubicTo(at(0.64, 0.5), at(0.5, 0.5), at(0.5, 0.6));
            p.drawPath(q);
            // The dot is filled without a pen, and this comes after the hook because a filled path
            // would close the curve into a solid shape.
            p.setBrush(colour);
            p.setPen(Qt::NoPen);
            p.drawEllipse(at(0.5, 0.74), w * 0.06, w * 0.06);
            break;
        }
        case Glyph::Web:
            p.drawEllipse(QRectF(at(0.08, 0.08), at(0.92, 0.92)));
            p.drawEllipse(QRectF(at(0.3, 0.08), at(0.7, 0.92)));
            line(0.08, 0.5, 0.92, 0.5);
            break;
        case Glyph::Prev:
            poly({{0.62, 0.2}, {0.32, 0.5}, {0.62, 0.8}});
            break;
        case Glyph::Next:
            poly({{0.38, 0.2}, {0.68, 0.5}, {0.38, 0.8}});
            break;
        case Glyph::Up:
            poly({{0.25, 0.62}, {0.5, 0.36}, {0.75, 0.62}});
            break;
        case Glyph::Down:
            poly({{0.25, 0.38}, {0.5, 0.64}, {0.75, 0.38}});
            break;
        case Glyph::Plus:
            line(0.5, 0.18, 0.5, 0.82);
            line(0.18, 0.5, 0.82, 0.5);
            break;
        case Glyph::Trash:
        case Glyph::TrashAll:
            line(0.18, 0.26, 0.82, 0.26);
            line(0.4, 0.26, 0.42, 0.14);
            line(0.42, 0.14, 0.58, 0.14);
            line(0.58, 0.14, 0.6, 0.26);
            poly({{0.26, 0.26}, {0.32, 0.86}, {0.68, 0.86}, {0.74, 0.26}});
            // Both bins share the outline above; the marking inside tells them apart, a cross for
            // TrashAll and two ribs for Trash.
            if (g == Glyph::TrashAll) {
                line(0.42, 0.42, 0.58, 0.7);
                line(0.58, 0.42, 0.42, 0.7);
            } else {
                line(0.44, 0.4, 0.45, 0.72);
                line(0.56, 0.4, 0.55, 0.72);
            }
            break;
        case Glyph::Copy:
            rect(0.14, 0.3, 0.5, 0.56);
            // The rear sheet is an open line that starts on the top side of the front sheet and
            // ends on its right side. The part behind the front sheet is left out, as nothing is
            // filled to hide it.
            poly({{0.36, 0.3}, {0.36, 0.14}, {0.86, 0.14}, {0.86, 0.64}, {0.64, 0.64}});
            break;
        case Glyph::Import:
            line(0.5, 0.12, 0.5, 0.62);
            poly({{0.3, 0.44}, {0.5, 0.64}, {0.7, 0.44}});
            poly({{0.16, 0.62}, {0.16, 0.86}, {0.84, 0.86}, {0.84, 0.62}});
            break;
        case Glyph::Export:
            line(0.5, 0.66, 0.5, 0.14);
            poly({{0.3, 0.34}, {0.5, 0.14}, {0.7, 0.34}});
            poly({{0.16, 0.62}, {0.16, 0.86}, {0.84, 0.86}, {0.84, 0.62}});
            break;
        case Glyph::Folder:
            poly({{0.1, 0.8}, {0.1, 0.2}, {0.38, 0.2}, {0.46, 0.3}, {0.9, 0.3}, {0.9, 0.8}}, true);
            line(0.1, 0.42, 0.9, 0.42);
            break;
        case Glyph::Clock:
            p.drawEllipse(QRectF(at(0.1, 0.1), at(0.9, 0.9)));
            poly({{0.5, 0.26}, {0.5, 0.52}, {0.68, 0.62}});
            break;
        case Glyph::Insert:
            line(0.14, 0.22, 0.86, 0.22);
            line(0.14, 0.78, 0.86, 0.78);
            line(0.5, 0.36, 0.5, 0.64);
            line(0.36, 0.5, 0.64, 0.5);
            break;
        case Glyph::Record:
            // The dim ink of a button at rest is swapped for dark accent, so the dot still looks
            // red-toned then; other inks are used as given.
            p.setBrush(colour == pal::TextDim ? pal::AccentDark : colour);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(at(0.24, 0.24), at(0.76, 0.76)));
            break;
        case Glyph::Stop:
            p.setBrush(colour);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(at(0.27, 0.27), at(0.73, 0.73)), 2, 2);
            break;
        case Glyph::Update: {
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // This one runs from 30 to 310 degrees and leaves a gap of 80 at the right.
            p.drawArc(QRectF(at(0.14, 0.14), at(0.86, 0.86)), 30 * 16, 280 * 16);
            poly({{0.62, 0.08}, {0.84, 0.2}, {0.68, 0.38}});
            line(0.5, 0.32, 0.5, 0.62);
            poly({{0.38, 0.52}, {0.5, 0.64}, {0.62, 0.52}});
            break;
        }
        case Glyph::Keyboard:
            rect(0.06, 0.28, 0.88, 0.46, 3);
            // These lines have no length; the round pen caps turn them into dots for the keys.
            // With flat caps they would disappear.
            for (int i = 0; i < 5; ++i)
                line(0.2 + i * 0.15, 0.42, 0.2 + i * 0.15, 0.42);
            line(0.3, 0.6, 0.7, 0.6);
            break;
        case Glyph::Mouse:
            p.drawRoundedRect(QRectF(at(0.28, 0.1), at(0.72, 0.9)), w * 0.22, w * 0.22);
            line(0.5, 0.1, 0.5, 0.4);
            line(0.28, 0.4, 0.72, 0.4);
            break;
        case Glyph::MousePad:
            rect(0.08, 0.2, 0.84, 0.62, 5);
            p.drawRoundedRect(QRectF(at(0.58, 0.32), at(0.74, 0.6)), 3, 3);
            break;
        case Glyph::Headset: {
            p.drawArc(QRectF(at(0.16, 0.12), at(0.84, 0.8)), 0, 180 * 16);
            rect(0.12, 0.5, 0.16, 0.3, 3);
            rect(0.72, 0.5, 0.16, 0.3, 3);
            break;
        }
        case Glyph::Speaker:
            poly({{0.14, 0.38},
                  {0.32, 0.38},
                  {0.54, 0.18},
                  {0.54, 0.82},
                  {0.32, 0.62},
                  {0.14, 0.62}},
                 true);
            p.drawArc(QRectF(at(0.5, 0.3), at(0.74, 0.7)), -60 * 16, 120 * 16);
            p.drawArc(QRectF(at(0.5, 0.16), at(0.9, 0.84)), -60 * 16, 120 * 16);
            break;
        case Glyph::Chassis:
            rect(0.24, 0.08, 0.52, 0.84, 3);
            line(0.36, 0.24, 0.64, 0.24);
            line(0.36, 0.34, 0.64, 0.34);
            p.drawEllipse(at(0.5, 0.7), w * 0.06, w * 0.06);
            break;
        case Glyph::Fan:
            p.drawEllipse(QRectF(at(0.08, 0.08), at(0.92, 0.92)));
            for (int i = 0; i < 3; ++i) {
                // Each blade is drawn from the box centre as origin, so its points are plain
                // offsets and not built with at(). Restoring after each turn keeps the shift and
                // the angle, 0, 120 or 240, from adding up.
                p.save();
                p.translate(at(0.5, 0.5));
                p.rotate(i * 120);
                QPainterPath blade;
                blade.moveTo(0, 0);
                blade.quadTo(w * 0.3, -h * 0.05, w * 0.2, -h * 0.3);
                p.drawPath(blade);
                p.restore();
            }
            break;
        case Glyph::Spectrum:
        case Glyph::SingleColour: {
            // A light bar sample: a hue sweep, or one colour.
            QRectF bar(b.left(), b.top() + h * 0.2, w, h * 0.6);
            if (g == Glyph::Spectrum) {
                QLinearGradient sweep(bar.topLeft(), bar.topRight());
                const QColor hues[] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255},
                                       {0, 0, 255}, {255, 0, 255}, {255, 0, 0}};
                for (int i = 0; i < 7; ++i)
                    sweep.setColorAt(i / 6.0, hues[i]);
                p.setBrush(sweep);
            } else {
                p.setBrush(colour == pal::TextOff ? pal::TextOff : pal::Accent);
            }
            p.setPen(Qt::NoPen);
            // The sweep ignores the ink colour, so fading to 0.35 is what marks it as disabled.
            // TextOff is the ink ButtonColours gives for Disable. The restore at the end resets
            // the opacity.
            p.setOpacity(colour == pal::TextOff ? 0.35 : 1.0);
            p.drawRoundedRect(bar, h * 0.3, h * 0.3);
            break;
        }
        case Glyph::Hub:
            p.drawEllipse(QRectF(at(0.38, 0.38), at(0.62, 0.62)));
            line(0.5, 0.38, 0.5, 0.1);
            line(0.4, 0.58, 0.16, 0.82);
            line(0.6, 0.58, 0.84, 0.82);
            p.drawEllipse(at(0.5, 0.1), w * 0.05, w * 0.05);
            p.drawEllipse(at(0.16, 0.82), w * 0.05, w * 0.05);
            p.drawEllipse(at(0.84, 0.82), w * 0.05, w * 0.05);
            break;
    }
    p.restore();
}

}  // namespace skingen
