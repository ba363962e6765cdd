// Message boxes: a confirmation with OK and CANCEL, and a notice with OK alone.
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

Page MessagePage(bool confirm) {
    Page p = Dialog(confirm ? "skin_message.ini" : "skin_message_hint.ini", QSize(520, 244), 136);
    p.controls.front().Text(confirm ? 90 : 136, 16, pal::White, 0);
    // Two lines: long messages need the program to wrap them.
    AddLabel(p, "Caption Message", QRect(24, 60, 472, 60), confirm ? 138 : 240, 12, pal::White, 0)
        .Wrap();
    AddLabel(p, "Caption Message1", QRect(24, 124, 472, 24), confirm ? 139 : -1, 8, pal::White, 0)
        .caption->bold = false;
    const int w = 128, h = 36, y = 244 - 24 - h;
    if (confirm) {
        p.Add("Ok", QRect(260 - 8 - w, y, w, h), Look::Button).Text(80, 11, pal::TextDim, 0);
        p.Add("Cancel", QRect(260 + 8, y, w, h), Look::Button).Text(82, 11, pal::TextDim, 0);
    } else {
        p.Add("Ok", QRect(260 - w / 2, y, w, h), Look::Button).Text(80, 11, pal::TextDim, 0);
    }
    return p;
}

}  // namespace skingen
