// DPI page: five stages, each a row of enable box, stage button, colour, track bar and
// value with its arrows; the light bar below shows the mouse's LEDs.
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

// Builds the DPI page from one row formula, y = 90 + i * 50, which both the background painter and
// the control loop use. The painter draws the cards and the lines between rows; the loop then adds
// the controls of each stage on top. Stage 1 is shown as the current one, and the first four
// stages are enabled.
Page DpiPage() {
    const QRect stages(16, 52, 680, 292), leds(16, 356, 680, 52);
    Page p = DevicePage("K8/skin_dpi.ini", 241, [=](QPainter& g) {
        DrawCard(g, stages);
        DrawCard(g, leds);
        // Starts at 1 because no line is needed above the first row. Each line lies 7 pixels above
        // its row, so the one for i = 1 is at y = 133 and its row at 140. A new row pitch must be
        // set here and in the stage loop.
        for (int i = 1; i < 5; ++i) {
            int y = 90 + i * 50 - 7;
            DrawSeparator(g, QPoint(32, y), QPoint(680, y));
        }
    });
    AddLabel(p, "DPI Range Caption", QRect(376, 58, 304, 26), -1, 11, pal::White, 0)
        .Literal("DPI = (200 ~ 26000) / 200", 11, pal::White, 0);

    const QColor stageColours[5] = {
        {255, 0, 0}, {0, 160, 255}, {0, 255, 64}, {255, 200, 0}, {200, 0, 255}};
    const int values[5] = {800, 1600, 3200, 6400, 12800};
    for (int i = 0; i < 5; ++i) {
        const int y = 90 + i * 50;
        const std::string n = "DPI" + std::to_string(i + 1);
        auto& enable = p.Add(n + " Enable", QRect(32, y + 4, 24, 24), Look::Check);
        if (i < 4)
            enable.Checked();
        // Text row 241 is the one this page also passes to DevicePage; the suffix adds the stage
        // number to it.
        auto& mode = p.Add(n + " Mode", QRect(68, y, 112, 32), Look::Radio)
                         .Text(241, 12, pal::Text, -1)
                         .Suffix(QString::number(i + 1));
        if (i == 0)
            mode.Checked();
        p.Add(n + " Color", QRect(188, y + 2, 48, 28), Look::Swatch).Fill(stageColours[i]);
        p.Add(n + " TrackBar", QRect(252, y + 5, 304, 22), Look::Track)
            .TrackAt(values[i] / 26000.0);
        auto& edit = p.Add(n + " Edit", QRect(572, y, 84, 32), Look::Field)
                         .Literal(QString::number(values[i]), 10, pal::White, 0);
        // The field of the current stage is marked together with its mode button above, so both
        // tests must name the same stage.
        if (i == 0)
            edit.Checked();
        p.Add(n + " UDBox", QRect(660, y, 20, 32), Look::Spin);
    }
    AddLedBar(p, QRect(32, 364, 648, 36));
    return p;
}

}  // namespace skingen
