// Macro selector: pick a stored macro and how it repeats.
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

// Builds a small dialog with one card: a dropdown showing a sample macro name, then three repeat
// choices of which the first is checked.
Page SelectMacroPage() {
    const QRect card(16, 60, 528, 196);
    Page p = Dialog("skin_select_macro.ini", QSize(560, 332), 55,
                    [=](QPainter& g) { DrawCard(g, card); });
    AddLabel(p, "Caption Macro Select", QRect(32, 68, 496, 28), 193, 10, pal::TextDim);
    p.Add("Macro Select", QRect(32, 100, 496, 36), Look::Dropdown)
        .Literal("Rapid Build", 11, pal::White, -1);
    const char* radios[3] = {"Repeat Times", "Repeat Always", "Repeat Break"};
    const char* captions[3] = {"Caption Repeat Times", "Caption Repeat Always",
                               "Caption Repeat Break"};
    // Names, captions and text rows are tied by index: k = 1 gives Repeat Always with row 164 at y
    // = 182. Reordering the arrays would pair the controls with other texts, as the rows simply
    // count up from 163.
    for (int k = 0; k < 3; ++k) {
        auto& r = p.Add(radios[k], QRect(32, 150 + k * 32, 24, 24), Look::RadioDot);
        if (k == 0)
            r.Checked();
        AddLabel(p, captions[k], QRect(60, 150 + k * 32, 468, 24), 163 + k, 10, pal::Text);
    }
    AddOkCancel(p, 80, 82);
    return p;
}

}  // namespace skingen
