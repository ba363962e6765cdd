// Light synchronisation: effect, mode, speed and brightness, the device kinds taking
// part, the colour field with its values, and the nine sync colours.
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

// Builds the page with coordinates fixed inside 720 x 512 pixels. The values given through
// Checked, TrackAt and Fill are samples: IniText writes control names, the ONCE mark and
// rectangles, and none of these.
Page SynchronizePage() {
    // The cards keep 16 pixels to the window's sides and between the columns: 16 + 340 = 356, then
    // 372, and 372 + 332 = 704 of 720. The drawing callback copies them with [=] because Render
    // runs a page's background after this function has returned.
    const QRect settings(16, 60, 340, 300), colour(372, 60, 332, 300), user(16, 372, 688, 60);
    Page p = Dialog("skin_synchronize.ini", QSize(720, 512), 182, [=](QPainter& g) {
        DrawCard(g, settings);
        DrawCard(g, colour);
        DrawCard(g, user);
        DrawSeparator(g, QPoint(32, 292), QPoint(340, 292));
    });
    AddLabel(p, "Light Effect Caption", QRect(32, 68, 148, 32), 110, 11, pal::White);
    // Page::Add cuts 28 pixels off a dropdown's text area, so the caption gets 128 of the 156
    // pixels.
    p.Add("Light Effect Select", QRect(184, 68, 156, 32), Look::Dropdown)
        .Text(127, 11, pal::White, 0);
    p.Add("Led RGB Mode", QRect(32, 112, 150, 36), Look::Segment).With(Glyph::Spectrum).Checked();
    p.Add("Led Single Mode", QRect(190, 112, 150, 36), Look::Segment).With(Glyph::SingleColour);

    AddLabel(p, "Light Speed Caption", QRect(32, 160, 300, 24), 114, 11, pal::White);
    AddLabel(p, "Light Speed Slow Caption", QRect(32, 188, 76, 24), 98, 10, pal::TextDim, 0);
    p.Add("Light Speed TrackBar", QRect(112, 189, 152, 22), Look::Track).TrackAt(0.66);
    AddLabel(p, "Light Speed Fast Caption", QRect(268, 188, 72, 24), 99, 10, pal::TextDim, 0);
    AddLabel(p, "Light Bright Caption", QRect(32, 224, 300, 24), 111, 11, pal::White);
    AddLabel(p, "Light Bright Off Caption", QRect(32, 252, 76, 24), 112, 10, pal::TextDim, 0);
    p.Add("Light Bright TrackBar", QRect(112, 253, 152, 22), Look::Track).TrackAt(1.0);
    AddLabel(p, "Light Bright Bright Caption", QRect(268, 252, 72, 24), 113, 10, pal::TextDim, 0);

    const std::pair<const char*, Glyph> kinds[8] = {
        {"Keyboard", Glyph::Keyboard}, {"Mouse", Glyph::Mouse},     {"MousePad", Glyph::MousePad},
        {"Headset", Glyph::Headset},   {"Speaker", Glyph::Speaker}, {"Chassis", Glyph::Chassis},
        {"Fan", Glyph::Fan},           {"Hub", Glyph::Hub}};
    for (int k = 0; k < 8; ++k) {
        // Eight tiles 39 apart and 36 wide: the last starts at 32 + 7 * 39 = 305 and ends at 341,
        // inside the card's edge at 356.
        auto& c = p.Add(std::string("Device Icon ") + kinds[k].first,
                        QRect(32 + k * 39, 304, 36, 44), Look::IconTile)
                      .With(kinds[k].second);
        if (k == 1)
            c.Checked();
    }

    p.Add("color_select", QRect(388, 68, 232, 176), Look::Area);
    p.Add("color_select_bar", QRect(628, 68, 28, 176), Look::Area);
    AddLabel(p, "Caption current color", QRect(388, 254, 100, 28), 115, 10, pal::White);
    // The sample red has to agree with the 255, 0, 0 put into the edit fields below.
    p.Add("current color", QRect(492, 254, 196, 28), Look::Swatch).Fill(QColor(255, 0, 0));
    const char* parts[3] = {"red", "green", "blue"};
    const char* letters[3] = {"R", "G", "B"};
    for (int k = 0; k < 3; ++k) {
        const int x = 388 + k * 102;
        // Literal replaces the whole caption AddLabel made, so size, colour and alignment are
        // given twice and the second set counts.
        AddLabel(p, std::string("Color Preview ") + letters[k] + " Caption", QRect(x, 300, 24, 28),
                 -1, 10, pal::White, 1)
            .Literal(QString(letters[k]) + ":", 10, pal::White, 1);
        p.Add(std::string(parts[k]) + "_edit", QRect(x + 28, 300, 64, 28), Look::Field)
            .Literal(k == 0 ? "255" : "0", 10, pal::White, 0);
    }

    AddLabel(p, "Caption UserDef", QRect(32, 386, 148, 32), 109, 11, pal::White);
    const QColor sync[9] = {{255, 0, 0},   {255, 127, 0}, {255, 255, 0},   {0, 255, 0}, {0, 0, 255},
                            {0, 255, 255}, {255, 0, 255}, {255, 255, 255}, {0, 0, 0}};
    for (int k = 0; k < 9; ++k) {
        // Names count from 1 while k counts from 0: k = 8 gives UserDef9 at x = 504.
        p.Add("UserDef" + std::to_string(k + 1), QRect(184 + k * 40, 384, 34, 36), Look::Swatch)
            .Fill(sync[k]);
    }
    AddOkCancel(p, 83, 82);
    return p;
}

}  // namespace skingen
