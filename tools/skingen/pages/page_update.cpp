// Update window: the list of pending updates, and the progress page of a running update.
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

Page UpdateListPage() {
    const QRect list(16, 60, 528, 284);
    Page p = Dialog("skin_update_hint.ini", QSize(560, 420), 209,
                    [=](QPainter& g) { DrawCard(g, list); });
    // The first control is the title that Dialog added. Text() replaces its whole caption, so row
    // 209 has to be repeated here just to set the size and colour.
    p.controls.front().Text(209, 16, pal::White, 0);
    // Ten rows at a pitch of 27 end at 70 + 9 * 27 + 25 = 338, inside the card that ends at 344.
    // An eleventh would run out of it.
    for (int i = 0; i < 10; ++i) {
        auto& row = p.Add("DeviceSel" + std::to_string(i + 1), QRect(32, 70 + i * 27, 496, 25),
                          Look::Check);
        // The window hides the rows it does not need.
        if (i == 0)
            row.Literal("Harrow 800(K8 F/W file, V: 1.06)", 12, pal::Text, -1).Checked();
        else
            row.Hidden();
    }
    // Window height less the bottom margin and the button height gives 364, which is 20 below the
    // card. The 420 repeats the page size above and must follow it.
    const int y = 420 - 20 - 36;
    p.Add("Download", QRect(64, y, 152, 36), Look::Button).Text(217, 11, pal::TextDim, 0);
    p.Add("Update", QRect(224, y, 152, 36), Look::Button).Text(216, 11, pal::TextDim, 0);
    p.Add("Cancel", QRect(384, y, 152, 36), Look::Button).Text(82, 11, pal::TextDim, 0);
    return p;
}

Page UpdateProgressPage() {
    const QRect card(16, 60, 528, 284);
    Page p = Dialog("skin_update_exe.ini", QSize(560, 420), 209,
                    [=](QPainter& g) { DrawCard(g, card); });
    p.controls.front().Text(209, 16, pal::White, 0);
    AddLabel(p, "Caption Path", QRect(32, 70, 496, 24), 212, 10, pal::White);
    p.Add("local file name", QRect(32, 98, 456, 32), Look::Field)
        .Literal("/home/user/K8_106.hex", 9, pal::White, -1);
    // Names go into the INI file exactly as spelled here, and Page::Find compares them exactly, so
    // a renamed control is a different control.
    p.Add("Borwse", QRect(496, 98, 32, 32), Look::Icon).With(Glyph::Folder);
    AddLabel(p, "Caption Download FileName", QRect(32, 142, 496, 24), -1, 10, pal::White, 0)
        .Literal("Harrow 800(V: 1.06)", 10, pal::White, 0);
    // The bar position and the "42%" text are set separately; change both together to keep the
    // sample coherent.
    p.Add("ProgressBar", QRect(32, 172, 496, 28), Look::Progress)
        .TrackAt(0.42)
        .Literal("42%", 8, pal::White, 0);
    AddLabel(p, "Caption State", QRect(32, 206, 496, 44), 224, 12, pal::White).Wrap();
    AddLabel(p, "Caption Hint", QRect(32, 256, 496, 80), 264, 18, pal::Red, 0).Wrap();
    // Ends at 560 - 24 = 536 and sits at y = 364, like the button row of the list page.
    p.Add("Close", QRect(560 - 24 - 128, 420 - 20 - 36, 128, 36), Look::Button)
        .Text(213, 11, pal::TextDim, 0);
    return p;
}

}  // namespace skingen
