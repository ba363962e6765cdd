// Repeat dialogs: the button (menu) or the key (capture box) to repeat, its speed and
// how many times, each with its hint line.
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

// Serves two dialogs with one layout. The flag selects the ini name, the title's text row and the
// kind of the first input; the speed and times rows below are the same for both.
Page RepeatPage(bool keyboard) {
    const QRect card(16, 60, 648, 208);
    Page p = Dialog(keyboard ? "skin_fire_keyboard.ini" : "skin_fire_button.ini", QSize(680, 344),
                    keyboard ? 17 : 18, [=](QPainter& g) { DrawCard(g, card); });
    AddLabel(p, "Button Caption", QRect(32, 72, 132, 36), 171, 11, pal::White);
    // Both branches use the name btn and the same rectangle, so the two dialogs differ here in
    // look and sample content: a field with a literal key, or a dropdown with text row 102.
    if (keyboard) {
        p.Add("btn", QRect(168, 72, 200, 36), Look::Field).Literal("A", 12, pal::White, 0);
    } else {
        p.Add("btn", QRect(168, 72, 200, 36), Look::Dropdown).Text(102, 11, pal::White, 0);
    }
    AddLabel(p, "Speed Caption", QRect(32, 124, 132, 36), 172, 11, pal::White);
    p.Add("speed", QRect(168, 124, 96, 36), Look::Field).Literal("20", 12, pal::White, 0);
    // The hint is set to normal weight through the label that AddLabel returns, setting it apart
    // from the caption above.
    AddLabel(p, "Speed Hint Caption", QRect(32, 162, 616, 22), 174, 8, pal::TextDim).caption->bold =
        false;
    AddLabel(p, "Times Caption", QRect(32, 196, 132, 36), 173, 11, pal::White);
    p.Add("times", QRect(168, 196, 96, 36), Look::Field).Literal("0", 12, pal::White, 0);
    AddLabel(p, "Times Hint Caption", QRect(32, 234, 616, 22), 175, 8, pal::TextDim).caption->bold =
        false;
    AddOkCancel(p, 80, 82);
    return p;
}

}  // namespace skingen
