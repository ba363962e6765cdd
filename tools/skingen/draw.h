#pragma once
// Drawing helpers shared by the page descriptions: surfaces, control looks and glyphs.
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QSize>
#include <vector>

#include "tools/skingen/skin_page.h"

namespace skingen {

// Window background; a shaped window gets its 12-pixel corners and a thin edge.
void DrawWindow(QPainter& p, QSize size, bool shaped);
// A dialog: window plus a title strip of the given height.
void DrawDialog(QPainter& p, QSize size, int titleHeight);
// An inset panel with a border.
void DrawCard(QPainter& p, QRect r);
// A one-pixel separator line.
void DrawSeparator(QPainter& p, QPoint from, QPoint to);
// A light bar with count LED shapes in a row, dark so that overlay colours show.
std::vector<QRect> LedRects(QRect r, int count);
void DrawLedStrip(QPainter& p, QRect r, int count);

void DrawLook(QPainter& p, const Control& c, State s);
// For the contact sheets: what the program lays over an area (a colour field, or a hue
// bar when the area is upright).
void DrawWidgetSample(QPainter& p, QRect r);
// For the contact sheets: the rows the program draws into a list area.
void DrawListSample(QPainter& p, const Control& c);
void DrawGlyph(QPainter& p, Glyph g, QRectF box, QColor colour);

// The rounded window outline the mask keeps.
QPainterPath WindowPath(QSize size);

}  // namespace skingen
