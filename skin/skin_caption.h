#pragma once
// Caption fonts, measuring and drawing on the work bitmap (QPainter on a QImage that
// wraps the bitmap's rows).
#include <QFont>
#include <QSize>
#include <QString>

#include "skin/skin.h"

namespace skin_detail {

QFont MakeFont(const TSkin* page, const TSkinFont& font);
// Index into Fonts for the control's current state.
int FontIndexFor(const TSkinButton* c);
// Size of the text laid out in a box of the given width: word-wrapped, or one line
// (with end ellipsis when elide is set).
QSize MeasureText(const QFont& font, const QString& text, int width, bool wordWrap, bool elide);
// Draws text into rect of the work bitmap with the caption rules (alignment inset, one
// line with ellipsis or a vertically centred wrapped block), clipped to rect.
void DrawText(TSkin* page, const SkinRect& rect, const QString& text, const TSkinFont& font,
              int alignment, bool wordWrap);
void DrawCaption(TSkin* page, TSkinButton* c);
// The outlined, centred one-line caption of a progress bar.
void DrawOutlinedText(TSkin* page, const SkinRect& rect, const QString& text,
                      const TSkinFont& font);

}  // namespace skin_detail
