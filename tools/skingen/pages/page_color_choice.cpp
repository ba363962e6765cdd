// Colour chooser: the colour field and hue bar with red/green/blue sliders on the left;
// the standard swatches, the current colour, its hex value and the user colours on the
// right. The extended chooser uses the same page.
#include "core/color_choice.h"
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

// Both choosers differ only in the ini name. The sample colour (208, 30, 46) appears in the
// sliders, the edit fields, the current colour and the hex field as D01E2E, so these places must
// change together.
Page ColorChoicePage(bool extended) {
    const QRect custom(16, 60, 324, 316), standard(356, 60, 308, 316);
    Page p = Dialog(extended ? "skin_colorEx_choice.ini" : "skin_color_choice.ini", QSize(680, 456),
                    203, [=](QPainter& g) {
                        // The rectangles are captured by value, because the background is drawn
                        // after this function has returned.
                        DrawCard(g, custom);
                        DrawCard(g, standard);
                        DrawSeparator(g, QPoint(372, 208), QPoint(648, 208));
                        DrawSeparator(g, QPoint(372, 264), QPoint(648, 264));
                    });
    p.Add("custom color", QRect(28, 72, 24, 24), Look::RadioDot).Checked();
    p.Add("color_select", QRect(60, 72, 232, 200), Look::Area);
    p.Add("color_select_bar", QRect(300, 72, 28, 200), Look::Area);
    const char* parts[3] = {"red", "green", "blue"};
    const char* letters[3] = {"R", "G", "B"};
    const int values[3] = {208, 30, 46};
    for (int k = 0; k < 3; ++k) {
        // The three rows start at 284, 314 and 344. The edit field of the last one ends at 368,
        // inside the card, which ends at 376.
        const int y = 284 + k * 30;
        const std::string n = parts[k];
        AddLabel(p, std::string("Color Preview ") + letters[k] + " Caption", QRect(24, y, 22, 22),
                 -1, 10, pal::White, 1)
            .Literal(QString(letters[k]) + ":", 10, pal::White, 1);
        // The slider takes a fraction, so the channel value is divided by its maximum: 208 gives
        // about 0.816.
        p.Add(n, QRect(50, y, 186, 22), Look::Track).TrackAt(values[k] / 255.0);
        AddLabel(p, n + "_caption", QRect(240, y, 36, 22), -1, 9, pal::Text, 0)
            .Literal(QString::number(values[k]), 9, pal::Text, 0);
        p.Add(n + "_edit", QRect(280, y - 2, 48, 26), Look::Field)
            .Literal(QString::number(values[k]), 9, pal::White, 0);
    }

    p.Add("standard color", QRect(368, 72, 24, 24), Look::RadioDot);
    for (int i = 0; i < core::kStandardSwatchCount; ++i) {
        // Eight swatches to a row, named by row and column from zero: index 10 is "[1][2]" and
        // sits at x = 462, y = 104.
        const int r = i / 8, c = i % 8;
        std::string name = "[" + std::to_string(r) + "][" + std::to_string(c) + "]";
        const uint32_t v = core::kStandardColors[static_cast<std::size_t>(i)];
        // The table holds red in the lowest byte, so 0x2E1ED0 would come out as (208, 30, 46).
        // Reading it as RRGGBB would swap red and blue.
        p.Add(name, QRect(400 + c * 31, 72 + r * 32, 28, 28), Look::Swatch)
            .Fill(QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF));
    }
    p.Add("current color", QRect(372, 218, 120, 36), Look::Swatch).Fill(QColor(208, 30, 46));
    p.Add("rgb_edit", QRect(500, 218, 148, 36), Look::Field).Literal("D01E2E", 11, pal::White, 0);
    const QColor user[9] = {{255, 0, 0},   {255, 127, 0}, {255, 255, 0},   {0, 255, 0}, {0, 0, 255},
                            {0, 255, 255}, {255, 0, 255}, {255, 255, 255}, {0, 0, 0}};
    // Nine swatches 31 pixels apart: the last starts at 620 and ends at 647, level with the
    // separators above. Only the first is shown as checked.
    for (int k = 0; k < 9; ++k) {
        auto& s =
            p.Add("UserDef" + std::to_string(k + 1), QRect(372 + k * 31, 276, 27, 27), Look::Swatch)
                .Fill(user[k]);
        if (k == 0)
            s.Checked();
    }
    p.Add("AppendToUser", QRect(372, 314, 36, 32), Look::Icon).With(Glyph::Plus);
    // The button row starts at y = 400, below both cards, so the returned position is not needed
    // here.
    AddOkCancel(p, 80, 82);
    return p;
}

}  // namespace skingen
