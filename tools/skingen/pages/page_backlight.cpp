// Backlight page: effect, brightness, speed and the colour presets on the left; the
// colour panel, hue bar and red/green/blue values with the light bar on the right.
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

// Builds the layout of the backlight page as data: DevicePage supplies the page with its ini name,
// text row 88 and a background painter, and the calls after it append controls in page
// coordinates. The two card rectangles are captured by value, so the painter still has them once
// this function has returned. The sample state is one consistent picture: the first preset is
// checked, the preview is filled with red, and the three value fields read 255, 0 and 0.
Page BacklightPage() {
    const QRect left(16, 52, 336, 356), right(368, 52, 328, 356);
    Page p = DevicePage("K8/skin_backlight.ini", 88, [=](QPainter& g) {
        DrawCard(g, left);
        DrawCard(g, right);
        DrawSeparator(g, QPoint(32, 140), QPoint(336, 140));
    });

    p.Add("Backlight Effect ON", QRect(32, 60, 304, 32), Look::Switch)
        .Text(110, 12, pal::Text, -1)
        .Checked();
    AddLabel(p, "Backlight Effect Caption", QRect(32, 100, 152, 32), 110, 12, pal::White);
    p.Add("Backlight Effect", QRect(188, 100, 148, 32), Look::Dropdown)
        .Text(287, 11, pal::White, 0);

    AddLabel(p, "Brightness Caption", QRect(32, 150, 304, 24), 111, 12, pal::White);
    AddLabel(p, "Brightness Dark Caption", QRect(32, 178, 66, 24), 112, 10, pal::TextDim, 0);
    p.Add("Light Bright TrackBar", QRect(100, 179, 172, 22), Look::Track).TrackAt(1.0);
    AddLabel(p, "Brightness Light Caption", QRect(274, 178, 66, 24), 113, 10, pal::TextDim, 0);

    AddLabel(p, "Speed Caption", QRect(32, 212, 304, 24), 114, 12, pal::White);
    AddLabel(p, "Speed Slow Caption", QRect(32, 240, 66, 24), 98, 10, pal::TextDim, 0);
    p.Add("Light Speed TrackBar", QRect(100, 241, 172, 22), Look::Track).TrackAt(0.33);
    AddLabel(p, "Speed Fast Caption", QRect(274, 240, 66, 24), 99, 10, pal::TextDim, 0);

    AddLabel(p, "Basic Color Caption", QRect(32, 276, 304, 24), 203, 12, pal::White);
    // Sample colours for the first eight swatches, matched to them by index. Entry 0 is also the
    // colour of the preview and of the value fields, so change them together.
    const QColor presets[8] = {{255, 0, 0}, {255, 127, 0}, {255, 255, 0}, {0, 255, 0},
                               {0, 0, 255}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};
    // Nine swatches share one row at a pitch of 34: the first starts at x = 32 and the last at 32
    // + 8 * 34 = 304, ending at 334, within the card. The ninth has no entry in presets, which is
    // why k < 8 guards the lookup and the last one gets a spectrum instead.
    for (int k = 0; k < 9; ++k) {
        QRect r(32 + k * 34, 306, 30, 30);
        if (k < 8) {
            auto& s =
                p.Add("Basic Color" + std::to_string(k + 1), r, Look::Swatch).Fill(presets[k]);
            if (k == 0)
                s.Checked();
        } else {
            p.Add("Basic ColorMulti", r, Look::Swatch).Spectrum();
        }
    }

    AddLabel(p, "Color Preview Caption", QRect(384, 60, 120, 28), 115, 12, pal::White);
    p.Add("Color Preview", QRect(512, 60, 168, 28), Look::Swatch).Fill(QColor(255, 0, 0));
    p.Add("Color Select Panel", QRect(384, 100, 248, 188), Look::Area);
    p.Add("Color Select Panel1", QRect(644, 100, 36, 188), Look::Area);
    const char* parts[3] = {"R", "G", "B"};
    const int values[3] = {255, 0, 0};
    // Each colour part takes 104 pixels: a caption of 24, a field 28 further on and a spin box 82
    // further on. For G, x is 488, so the field starts at 516 and the spin box at 570.
    for (int k = 0; k < 3; ++k) {
        const int x = 384 + k * 104;
        const std::string n = std::string("Color Preview ") + parts[k];
        AddLabel(p, n + " Caption", QRect(x, 300, 24, 28), -1, 10, pal::White, 1)
            .Literal(QString(parts[k]) + ":", 10, pal::White, 1);
        p.Add(std::string("Color Preview Edit ") + parts[k], QRect(x + 28, 300, 52, 28),
              Look::Field)
            .Literal(QString::number(values[k]), 10, pal::White, 0);
        p.Add(n, QRect(x + 82, 300, 18, 28), Look::Spin);
    }
    AddLedBar(p, QRect(384, 348, 296, 44));
    return p;
}

}  // namespace skingen
