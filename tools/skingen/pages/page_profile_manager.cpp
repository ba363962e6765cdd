// Game profile manager: the five profiles on the left, the chosen profile's name and
// game program on the right.
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

// Builds the profile manager from a list card and a detail card. A loop adds a label and a button
// for each profile, and the controls on the right show the details of the checked one. The sample
// name Arena therefore appears both on the first button and in the name field, and the two should
// stay equal.
Page ProfileManagerPage() {
    const QRect list(16, 60, 264, 300), item(296, 60, 388, 300);
    Page p = Dialog("skin_profile_manager.ini", QSize(700, 436), 198, [=](QPainter& g) {
        DrawCard(g, list);
        DrawCard(g, item);
    });
    AddLabel(p, "Caption Profile List", QRect(32, 68, 232, 28), 199, 12, pal::White);
    // Rows are 48 apart, so the fifth starts at y = 296 and ends at 336, inside the card. Names
    // and suffixes count from 1.
    for (int i = 0; i < 5; ++i) {
        const int y = 104 + i * 48;
        // The button takes this name and the label adds _1 to it, so the first row holds
        // Profile1_1 and Profile1. The label ends at 32 + 96 = 128, where the button begins, so
        // the pair has no gap.
        const std::string n = "Profile" + std::to_string(i + 1);
        // The label and the button react as one control (the program links them).
        p.Add(n + "_1", QRect(32, y, 96, 40), Look::None)
            .Text(86, 10, pal::TextDim, -1)
            .Suffix(QString::number(i + 1));
        auto& b = p.Add(n, QRect(128, y, 136, 40), Look::Segment)
                      .Literal(i == 0   ? "Arena"
                               : i == 1 ? "Strategy"
                                        : "",
                               11, pal::Text, 0);
        if (i == 0)
            b.Checked();
    }
    AddLabel(p, "Caption Profile Item", QRect(312, 68, 356, 28), 200, 12, pal::White);
    AddLabel(p, "Caption Profile Name", QRect(312, 104, 356, 24), 201, 10, pal::TextDim);
    p.Add("Profile name", QRect(312, 130, 356, 34), Look::Field)
        .Literal("Arena", 10, pal::White, -1);
    AddLabel(p, "Caption Profile Path", QRect(312, 176, 356, 24), 202, 10, pal::TextDim);
    // Shorter than the name field by 40 to leave room for the folder button, which ends at the
    // same right edge, 668.
    p.Add("Gaming path to executeable", QRect(312, 202, 316, 34), Look::Field)
        .Literal("/usr/games/arena/arena", 10, pal::White, -1);
    p.Add("browser", QRect(636, 202, 32, 34), Look::Icon).With(Glyph::Folder);
    AddLabel(p, "Caption Hint Profile Name", QRect(312, 248, 356, 24), 201, 8, pal::TextDim)
        .caption->bold = false;
    p.Add("Import", QRect(312, 312, 36, 36), Look::Icon).With(Glyph::Import);
    p.Add("Export", QRect(356, 312, 36, 36), Look::Icon).With(Glyph::Export);
    p.Add("Profile Apply", QRect(532, 312, 136, 36), Look::Button).Text(81, 11, pal::TextDim, 0);
    AddOkCancel(p, 80, 82);
    return p;
}

}  // namespace skingen
