// Shortcut: modifier boxes and the box that captures the key.
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

// Builds the shortcut dialog: a row of check boxes above one key field. The sample state is a full
// shortcut, with Ctrl checked and F5 in the field.
Page ShortcutPage() {
    const QRect keys(16, 60, 488, 148);
    Page p =
        Dialog("skin_shortcut.ini", QSize(520, 284), 19, [=](QPainter& g) { DrawCard(g, keys); });
    p.Add("None", QRect(32, 72, 112, 32), Look::Check).Text(181, 11, pal::Text, -1);
    // Control names, kept apart from the shown texts because they can differ: Win+ is shown as
    // Win.
    const char* mods[4] = {"Ctrl", "Shift", "Alt", "Win+"};
    const char* texts[4] = {"Ctrl", "Shift", "Alt", "Win"};
    // Boxes at a pitch of 88 start at x = 152, and the last ends at 416 + 84 = 500, within the
    // card's edge at 504.
    for (int k = 0; k < 4; ++k) {
        auto& c = p.Add(mods[k], QRect(152 + k * 88, 72, 84, 32), Look::Check)
                      .Literal(texts[k], 11, pal::Text, -1);
        if (k == 0)
            c.Checked();
    }
    AddLabel(p, "Caption Single Key", QRect(32, 118, 456, 24), 177, 10, pal::TextDim);
    p.Add("Single Key", QRect(32, 146, 456, 40), Look::Field).Literal("F5", 12, pal::White, 0);
    AddOkCancel(p, 80, 82);
    return p;
}

}  // namespace skingen
