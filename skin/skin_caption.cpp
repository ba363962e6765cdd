/*
 * Turns a control's caption and per-state font record into pixels on the page's work bitmap, and
 * derives from the same measurements the mouse rectangle and the truncation flag. DrawCaption
 * picks the font for the current mouse state and hands over to DrawText, while SetCaptionInternal
 * measures first, stores the results in the control and then redraws if the text is new. Wrapped
 * text goes through LayoutWrapped both when measured and when painted, so the line breaking rule
 * exists once. Painters work directly on the work bitmap, and flushing it is left to other code.
 */
#include "skin/skin_caption.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "skin/skin_surface.h"

namespace skin_detail {

namespace {
// Pixels between the box side and left or right aligned text. Drawing, hit area and truncation
// test all use it, so a change here moves them together.
constexpr int kInset = 4;

QColor ToQColor(TColorRef c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

QRect ToQRect(const SkinRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}
}  // namespace

// Builds the font that measuring and drawing both use. A null page or an empty FontName keeps the
// default family, and a size of zero or less counts as 8.
QFont MakeFont(const TSkin* page, const TSkinFont& f) {
    QFont font;
    if (page != nullptr && !page->FontName.isEmpty())
        font.setFamily(page->FontName);
    // Points at 96 pixels per inch, rounded as the system rounds font heights.
    const int size = f.Size > 0 ? f.Size : 8;
    // Adding 36, half the divisor, rounds to the nearest pixel: size 8 gives 804 / 72 = 11, and
    // size 11 gives 1092 / 72 = 15 where plain division would give 14.
    font.setPixelSize(std::max(1, (size * 96 + 36) / 72));
    font.setBold((f.Style & fsBold) != 0);
    font.setItalic((f.Style & fsItalic) != 0);
    font.setUnderline((f.Style & fsUnderline) != 0);
    font.setStrikeOut((f.Style & fsStrikeOut) != 0);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The order of the tests is the priority: a checked control keeps the down font even when it is
// disabled, and a disabled one ignores the mouse.
int FontIndexFor(const TSkinButton* c) {
    if (c->Checked)
        return 2;
    if (!c->IsEffectivelyEnabled())
        return 3;
    // A press counts only while the mouse is over the area, so dragging off with the button held
    // returns to the normal font.
    if (c->HitArea.Hovered && c->HitArea.Pressed)
        return 2;
    if (c->HitArea.Hovered)
        return 1;
    return 0;
}

namespace {

// Word wrap as an edit control breaks: at word boundaries, and inside a word that is wider
// than the box on its own.
QSize LayoutWrapped(QTextLayout& layout, int width, Qt::Alignment alignment) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(alignment);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    qreal widest = 0;
    // createLine returns an invalid line once the text is used up, which ends the loop. Each line
    // must get its width before its height and natural width can be read.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The natural width is that of the text itself, so the result can be narrower than the
        // box.
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSize(static_cast<int>(std::ceil(widest)), static_cast<int>(std::ceil(y)));
}

}  // namespace

// With wordWrap the elide flag has no effect. One line without elide can come out wider than
// width, and the truncation test depends on that.
QSize MeasureText(const QFont& font, const QString& text, int width, bool wordWrap, bool elide) {
    const QFontMetrics fm(font);
    if (wordWrap) {
        QTextLayout layout(text, font);
        return LayoutWrapped(layout, width, Qt::AlignLeft);
    }
    const QString shown = elide ? fm.elidedText(text, Qt::ElideRight, std::max(0, width)) : text;
    return QSize(fm.horizontalAdvance(shown), fm.height());
}

void DrawText(TSkin* page, const SkinRect& rect, const QString& text, const TSkinFont& f,
              int alignment, bool wordWrap) {
    if (text.isEmpty() || rect.IsEmpty() || page->Work().IsEmpty())
        return;
    QImage image = page->Work().Wrap();
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(ToQRect(rect));
    const QFont font = MakeFont(page, f);
    p.setFont(font);
    p.setPen(ToQColor(f.Color));

    // Only this copy is inset; the clip set above still covers the full rect.
    SkinRect r = rect;
    int flags = 0;
    if (alignment == 0) {
        flags = Qt::AlignHCenter;
    } else if (alignment < 0) {
        r.left += kInset;
        flags = Qt::AlignLeft;
    } else {
        r.right -= kInset;
        flags = Qt::AlignRight;
    }
    if (wordWrap) {
        QTextLayout layout(text, font, &image);
        const QSize block = LayoutWrapped(layout, r.Width(), Qt::Alignment(flags));
        // A block taller than the box gets a negative offset and loses lines evenly at both ends:
        // height 20 with a block of 30 starts 5 pixels above the box.
        r.top += (r.Height() - block.height()) / 2;
        layout.draw(&p, QPointF(r.left, r.top));
    } else {
        const QFontMetrics fm(font);
        const QString shown = fm.elidedText(text, Qt::ElideRight, std::max(0, r.Width()));
        p.drawText(ToQRect(r), flags | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

void DrawCaption(TSkin* page, TSkinButton* c) {
    if (c->Caption.isEmpty() || !c->Visible)
        return;
    const TSkinFont& f = c->Fonts[FontIndexFor(c)];
    // A spin box caption is always centred on one line, whatever Alignment and WordWrap say.
    if (c->Kind == skSpinBox) {
        DrawText(page, c->TextRect, c->Caption, f, 0, false);
    } else {
        DrawText(page, c->TextRect, c->Caption, f, c->Alignment, c->WordWrap);
    }
}

void DrawOutlinedText(TSkin* page, const SkinRect& rect, const QString& text, const TSkinFont& f) {
    if (text.isEmpty() || rect.IsEmpty() || page->Work().IsEmpty())
        return;
    QImage image = page->Work().Wrap();
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(ToQRect(rect));
    const QFont font = MakeFont(page, f);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    const int x = rect.left + (rect.Width() - w) / 2;
    const int y = rect.top + (rect.Height() - h) / 2;
    const QRect box(x, y, w, h);
    // The outline is the bitwise complement of the text colour, so 0xFFFFFF is outlined in
    // 0x000000. The four diagonal copies are painted first so that the real text lands on top.
    p.setPen(ToQColor(f.Color ^ 0xFFFFFFu));
    static constexpr int kOffsets[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& o : kOffsets) {
        p.drawText(box.translated(o[0], o[1]), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   text);
    }
    p.setPen(ToQColor(f.Color));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// The hit area and Truncated are recomputed even for unchanged text, because the box, fonts or
// alignment may have changed before the call. Only the redraw depends on the text, and redrew
// tells the caller whether it happened.
void SetCaptionInternal(TSkin* page, TSkinButton* c, const QString& text, bool* redrew) {
    *redrew = false;
    const QFont font = MakeFont(page, c->Fonts[FontIndexFor(c)]);
    const SkinRect& tr = c->TextRect;
    if (!c->FitHitArea) {
        c->HitArea.SetRect(c->Rect);
    } else if (!text.isEmpty()) {
        const QSize block = MeasureText(font, text, tr.Width(), c->WordWrap, true);
        SkinRect hit;
        hit.top = tr.top + (tr.Height() - block.height()) / 2;
        hit.bottom = hit.top + block.height();
        if (c->Alignment == 0) {
            // With a text box from 10 to 110 and text 40 wide, the hit area runs from 40 to 80.
            hit.left = tr.left + (tr.Width() - block.width()) / 2;
            hit.right = hit.left + block.width();
        } else if (c->Alignment < 0) {
            // The area starts at the control's edge, not at the text, so whatever the control
            // shows beside its caption still reacts to the mouse.
            hit.left = c->Rect.left;
            hit.right = tr.left + kInset + block.width();
        } else {
            hit.left = tr.right - kInset - block.width();
            hit.right = c->Rect.right;
        }
        c->HitArea.SetRect(hit.Intersected(c->Rect));
    } else if (c->Alignment == 0 || tr == c->Rect) {
        // Without text and without a strip beside the text box, the hit area collapses to an empty
        // rectangle at the corner.
        c->HitArea.SetRect({c->Rect.left, c->Rect.top, c->Rect.left, c->Rect.top});
    } else if (c->Alignment < 0) {
        c->HitArea.SetRect({c->Rect.left, tr.top, tr.left, tr.bottom});
    } else {
        c->HitArea.SetRect({tr.right, tr.top, c->Rect.right, tr.bottom});
    }

    c->Truncated = false;
    if (c->AutoHint && !text.isEmpty()) {
        // Side-aligned text loses the inset: in a box 100 wide, 98 pixels of text count as
        // truncated because only 96 are available.
        const int width = tr.Width() - (c->Alignment != 0 ? kInset : 0);
        const QSize block = MeasureText(font, text, width, c->WordWrap, false);
        c->Truncated = block.width() > width || (c->WordWrap && block.height() > tr.Height());
    }
    if (text != c->Caption) {
        c->Caption = text;
        Redraw(page, c);
        *redrew = true;
    }
}

}  // namespace skin_detail
