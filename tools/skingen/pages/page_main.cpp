// The main window (960 x 640): title strip, page tabs over the device page area, the
// device column on the left, profile and command rows at the bottom.
#include "tools/skingen/icons.h"
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

Page MainPage() {
    Page p;
    p.ini = "skin_main.ini";
    p.size = QSize(960, 640);
    // With the device page constants this area ends at x = 944 and y = 524, which leaves a 16
    // pixel margin on the right and 8 pixels above the separator at 532. Larger device pages need
    // a larger window.
    const QRect pageArea(232, 104, kDevicePageWidth, kDevicePageHeight);
    const QRect column(16, 64, 200, 460);
    // The size is captured as a copy and not through p, because the painting happens after the
    // local page has been returned.
    p.background = [size = p.size, pageArea, column](QPainter& g) {
        DrawWindow(g, size, true);
        g.save();
        // The clip keeps the square strips inside the rounded window corners. It ends with the
        // restore, so the separators and the card are drawn without it.
        g.setClipPath(WindowPath(size));
        g.fillRect(QRect(1, 1, size.width() - 2, 55), pal::Strip);
        // The strip starts at 533, below its separator, and is 640 - 534 = 106 high. It ends at
        // 638 and leaves the last pixel row to the window edge.
        g.fillRect(QRect(1, 533, size.width() - 2, size.height() - 534), pal::Strip);
        g.restore();
        DrawSeparator(g, QPoint(1, 56), QPoint(size.width() - 2, 56));
        DrawSeparator(g, QPoint(1, 532), QPoint(size.width() - 2, 532));
        g.drawImage(QPoint(18, 14), RenderLogo(28, false));
        DrawCard(g, column);
        DrawSeparator(g, QPoint(24, 368), QPoint(207, 368));
        DrawSeparator(g, QPoint(24, 464), QPoint(207, 464));
        // The tab row sits on a line that runs along the top of the page area.
        DrawSeparator(g, QPoint(pageArea.left(), 100), QPoint(pageArea.right(), 100));
        // The edge comes last so that the strips and separators cannot cover it. The half-pixel
        // inset centres the one-pixel pen on the outermost pixels.
        g.setPen(QPen(pal::WindowEdge, 1));
        g.setBrush(Qt::NoBrush);
        g.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 12, 12);
    };

    // Title strip.
    AddLabel(p, "Device Caption1", QRect(50, 14, 120, 28), -1, 10, pal::TextDim, 0)
        .Literal("Harrow 800", 10, pal::TextDim, 0);
    AddLabel(p, "Not Support Caption", QRect(240, 14, 440, 28), 265, 14, pal::Yellow, 0).Hidden();
    p.Add("Language", QRect(692, 14, 116, 28), Look::Dropdown).Text(1, 11, pal::TextDim, -1);
    p.Add("Web", QRect(816, 14, 28, 28), Look::Icon).With(Glyph::Web);
    p.Add("Help", QRect(848, 14, 28, 28), Look::Icon).With(Glyph::Help);
    p.Add("Min", QRect(884, 14, 28, 28), Look::Icon).With(Glyph::Minimise);
    p.Add("Exit", QRect(916, 14, 28, 28), Look::CloseIcon).With(Glyph::Close);

    // Page tabs and the place of the device pages.
    const int tabRows[4] = {87, 241, 88, 89};
    // Four tabs of 178 pixels fill the 712 of the page area exactly, so a change to the tab count
    // or to kDevicePageWidth needs a new pitch. The tabs end at 64 + 36 = 100, on the line drawn
    // in the background.
    for (int i = 0; i < 4; ++i) {
        auto& tab = p.Add("Page" + std::to_string(i + 1),
                          QRect(pageArea.left() + i * 178, 64, 178, 36), Look::Tab)
                        .Text(tabRows[i], 14, pal::TextDim, 0);
        if (i == 0)
            tab.Checked();
    }
    // Draws nothing itself, but its rectangle still goes into the INI file and gives the place and
    // size of the device pages.
    p.Add("Page Pos", pageArea, Look::None).Hidden();

    // Device column.
    p.Add("Device Image", QRect(24, 72, 184, 200), Look::None).Picture("K8/Device_Image.bmp");
    AddLabel(p, "Device Caption", QRect(24, 276, 184, 22), -1, 10, pal::TextDim, 1)
        .Literal("Harrow 800", 10, pal::TextDim, 1);
    p.Add("Prev Device Page", QRect(24, 302, 28, 32), Look::Icon).With(Glyph::Prev);
    p.Add("Device Select Popup", QRect(56, 302, 120, 32), Look::Button)
        .Literal("K8", 14, pal::White, 0);
    p.Add("Next Device Page", QRect(180, 302, 28, 32), Look::Icon).With(Glyph::Next);
    // Row 87 is also the caption of the first tab, the one shown as checked, so the sample stays
    // consistent.
    AddLabel(p, "Page Caption", QRect(24, 340, 184, 22), 87, 10, pal::TextDim, -1);
    // The three version labels lie between the separators at 368 and 464; the last one ends at
    // 452.
    AddLabel(p, "SW/FW Version", QRect(24, 376, 184, 20), -1, 10, pal::White, -1)
        .Literal("SW: 1.0.0.1, FW: 1.05", 10, pal::White, -1);
    AddLabel(p, "SW Version", QRect(24, 398, 184, 32), -1, 10, pal::White, 0)
        .Literal("1.0.0.1", 10, pal::White, 0);
    AddLabel(p, "HW Version", QRect(24, 432, 184, 20), -1, 10, pal::White, 0)
        .Literal("FW: 1.05", 10, pal::White, 0);
    // Page::Add sets no text area for an icon, so it is given here: the 14 x 14 square in the top
    // right corner, since 42 + 14 = 24 + 32. The INI line becomes "Update Tool,
    // 24,476,32,32,42,476,14,14".
    p.Add("Update Tool", QRect(24, 476, 32, 32), Look::Icon)
        .With(Glyph::Update)
        .TextArea(QRect(42, 476, 14, 14));
    p.Add("Update Button", QRect(64, 476, 144, 32), Look::Button)
        .Text(209, 11, QColor(0xFF, 0xFF, 0x00), 0);

    // Profile row.
    p.Add("Profile Select", QRect(16, 544, 168, 36), Look::Dropdown)
        .Text(86, 14, pal::TextDim, 0)
        .Suffix("1");
    p.Add("Profile Management", QRect(192, 544, 340, 36), Look::Button)
        .Text(198, 14, pal::TextDim, 0);
    p.Add("Light Sync", QRect(540, 544, 404, 36), Look::Button).Text(182, 14, pal::TextDim, 0);

    // Command row.
    struct Cmd {
        // The positions are a chain with gaps of 8 pixels, for example 16 + 128 + 8 = 152, and the
        // last button ends at 820 + 124 = 944. Widening one button means shifting those after it
        // or taking the width from another.
        const char* name;
        int x, w, row;
    } cmds[] = {{"RESET DEFAULT", 16, 128, 90}, {"Reset", 152, 164, 84}, {"Import", 324, 112, 166},
                {"Export", 444, 112, 167},      {"Apply", 564, 144, 83}, {"Ok", 716, 96, 80},
                {"Cancel", 820, 124, 82}};
    for (const Cmd& c : cmds) {
        p.Add(c.name, QRect(c.x, 592, c.w, 36), Look::Button).Text(c.row, 12, pal::TextDim, 0);
    }
    return p;
}

}  // namespace skingen
