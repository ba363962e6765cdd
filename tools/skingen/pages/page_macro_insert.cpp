// The insert page (record into or insert a delay at a chosen row) and the insert-delay
// page; both lie over the macro manager's "Page Insert Option" area. The delay page covers
// everything but the bottom row, so that the mode choice, OK and CANCEL stay usable.
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {
namespace {

constexpr int kWidth = 188, kHeight = 396, kDelayHeight = 250;

Page SubPage(std::string ini, int height) {
    Page p;
    p.ini = std::move(ini);
    p.size = QSize(kWidth, height);
    p.shaped = false;
    p.background = [size = p.size](QPainter& g) {
        g.fillRect(QRect(QPoint(0, 0), size), pal::Card);
    };
    return p;
}

}  // namespace

Page MacroInsertPage() {
    Page p = SubPage("skin_macro_insert.ini", kHeight);
    p.Add("BUTTON_Start_Record", QRect(8, 28, 112, 32), Look::Button)
        .Text(194, 11, pal::TextDim, 0);
    p.Add("BUTTON_Delay_ON_OFF", QRect(140, 32, 40, 24), Look::Switch).Checked();
    auto option = [&](const char* radio, const char* caption, int y, int row, int width) {
        p.Add(radio, QRect(8, y, 24, 24), Look::RadioDot);
        AddLabel(p, caption, QRect(36, y, width, 24), row, 8, pal::Text);
    };
    option("BUTTON_Delay_ON", "Caption Delay On", 114, 160, 144);
    p.controls[p.controls.size() - 2].Checked();
    option("BUTTON_Delay_OFF", "Caption Delay Off", 140, 161, 144);
    option("BUTTON_Delay_ON_FIXED", "Caption Delay Fixed", 166, 162, 88);
    p.Add("Edit_Fixed_Delay", QRect(126, 164, 40, 28), Look::Field)
        .Literal("20", 10, pal::White, 0);
    AddLabel(p, "Caption Edit Delay", QRect(166, 166, 20, 24), -1, 8, pal::Text, 0)
        .Literal("ms", 8, pal::Text, 0);
    p.Add("Insert Mode Select", QRect(8, 258, 172, 32), Look::Dropdown)
        .Text(143, 8, pal::White, -1);
    p.Add("Ok", QRect(8, 300, 172, 34), Look::Button).Text(83, 11, pal::TextDim, 0);
    p.Add("Cancel", QRect(8, 342, 172, 34), Look::Button).Text(82, 11, pal::TextDim, 0);
    return p;
}

Page MacroInsertDelayPage() {
    Page p = SubPage("skin_macro_insert_delay.ini", kDelayHeight);
    AddLabel(p, "Caption Delay Fixed", QRect(8, 28, 172, 24), 144, 10, pal::White);
    p.Add("Edit_Fixed_Delay", QRect(8, 60, 120, 32), Look::Field).Literal("20", 11, pal::White, 0);
    AddLabel(p, "Caption Edit Delay", QRect(132, 64, 40, 24), -1, 10, pal::Text, -1)
        .Literal("ms", 10, pal::Text, -1);
    return p;
}

}  // namespace skingen
