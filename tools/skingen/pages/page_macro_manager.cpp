// Macro manager: the macro list and its commands on the left, the selected macro's events
// in the middle, recording and playback options on the right (the insert pages are laid
// over "Page Insert Option").
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {
namespace {

// A list area drawn into the background: rows of the list's item height, and column
// lines where the event list has its columns.
void DrawListArea(QPainter& g, QRect r, int rowHeight, const std::vector<int>& columns) {
    // The pen, brush and render hint set below are undone by the restore at the end, so the
    // caller's later drawing is unaffected.
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(QPen(QColor(0x33, 0x33, 0x38), 1));
    g.setBrush(pal::Field);
    // The frame is pushed out by 1.5 pixels so that its one-pixel stroke lies outside r. The row
    // stripes, which fill the full width of r, would otherwise paint over it.
    g.drawRoundedRect(QRectF(r).adjusted(-1.5, -1.5, 1.5, 1.5), 3, 3);
    g.setRenderHint(QPainter::Antialiasing, false);
    // Only odd rows get a stripe, the even ones keep the field colour from above. QRect::bottom()
    // is the last row of pixels inside the area, hence the + 1 when the final stripe is cut to
    // what is left of the area.
    for (int y = r.top(), i = 0; y < r.bottom(); y += rowHeight, ++i) {
        if (i % 2)
            g.fillRect(QRect(r.left(), y, r.width(), std::min(rowHeight, r.bottom() - y + 1)),
                       pal::FieldStripe);
    }
    g.setPen(QColor(0x1E, 0x1E, 0x22));
    // The column values are x positions on the page, not offsets from the list's left edge. An
    // empty vector draws no lines.
    for (int x : columns)
        g.drawLine(x, r.top(), x, r.bottom());
    g.restore();
}

}  // namespace

Page MacroManagerPage() {
    const QRect macros(16, 60, 272, 440), events(300, 60, 328, 440), options(640, 60, 204, 440);
    const QRect macroList(32, 204, 240, 240), eventList(316, 120, 296, 324);
    // The lambda copies the rectangles, because the background is painted by Render, after this
    // function has returned and its locals are gone.
    Page p = Dialog("skin_macro_manager.ini", QSize(860, 572), 54, [=](QPainter& g) {
        DrawCard(g, macros);
        DrawCard(g, events);
        DrawCard(g, options);
        // The row heights 24 and 22 have to agree with the sampleRowHeight values and the marker
        // controls further down, or the sample rows drift off the stripes. The macro list holds
        // exactly 240 / 24 = 10 rows.
        DrawListArea(g, macroList, 24, {});
        DrawListArea(g, eventList, 22, {356, 408, 452});
        // Both lines sit in gaps between option groups: "Record After" ends at 212 and the delay
        // caption starts at 224, the fixed delay field ends at 328 and the times field starts at
        // 344. Moving a group means moving its line too.
        DrawSeparator(g, QPoint(656, 216), QPoint(828, 216));
        DrawSeparator(g, QPoint(656, 334), QPoint(828, 334));
    });

    // Macro list.
    AddLabel(p, "Caption Macro Select", QRect(32, 68, 240, 24), 185, 10, pal::TextDim);
    // For a dropdown, Page::Add keeps the right 28 pixels out of the text area, so this caption
    // gets 212 of the 240 pixels.
    p.Add("Macro_Select", QRect(32, 94, 240, 34), Look::Dropdown)
        .Literal("Rapid Build", 11, pal::White, -1);
    AddLabel(p, "Caption Macro Name", QRect(32, 136, 240, 24), 158, 10, pal::TextDim);
    p.Add("Edit_Macro_Name", QRect(32, 162, 240, 32), Look::Field)
        .Literal("Rapid Build", 11, pal::White, -1);
    // Finish with the reference before the next Add, which may move the stored controls. The
    // sample rows never reach the INI file: IniText writes only the name, the ONCE mark, the
    // rectangle and the text area.
    auto& names = p.Add("BUTTON_List_MacroName", macroList, Look::None);
    names.sampleRows = {"Quick Scope", "Rapid Build", "Reload Cancel", "Burst Fire", "Dash Jump"};
    names.sampleRowHeight = 24;
    // Hidden controls are still written to the INI file. What counts here is the height of 24, the
    // row height of the list.
    p.Add("BUTTON_List_MacroName ItemHeight", QRect(32, 204, 8, 24), Look::None).Hidden();
    const std::pair<const char*, Glyph> macroCmds[5] = {{"BUTTON_New", Glyph::Plus},
                                                        {"BUTTON_Delete", Glyph::Trash},
                                                        {"BUTTON_Copy", Glyph::Copy},
                                                        {"BUTTON_ImportMacro", Glyph::Import},
                                                        {"BUTTON_ExportMacro", Glyph::Export}};
    // A pitch of 50 lets the fifth icon end at 32 + 4 * 50 + 40 = 272, flush with the right edge
    // of the list.
    for (int k = 0; k < 5; ++k) {
        p.Add(macroCmds[k].first, QRect(32 + k * 50, 454, 40, 36), Look::Icon)
            .With(macroCmds[k].second);
    }

    // Event list with its column markers.
    AddLabel(p, "Caption Macro Data", QRect(316, 68, 296, 24), 159, 10, pal::TextDim);
    // One table places both the header caption and the hidden marker of a column, so the two
    // cannot get out of step. Each x is the previous x plus its width, and the last column ends at
    // 464 + 148 = 612, the right edge of the list.
    const struct {
        const char* caption;
        const char* marker;
        int x, w, row;
    } cols[4] = {{"Caption Key SeqEx NO", "BUTTON_List_key_sequence_ex_No", 316, 40, 188},
                 {"Caption Key SeqEx Device", "BUTTON_List_key_sequence_ex_Device", 356, 52, 189},
                 {"Caption Key SeqEx Action", "BUTTON_List_key_sequence_ex_Action", 408, 56, 190},
                 {"Caption Key SeqEx Key", "BUTTON_List_key_sequence_ex_Key", 464, 148, 191}};
    for (const auto& c : cols) {
        AddLabel(p, c.caption, QRect(c.x, 96, c.w, 22), c.row, 8, pal::TextDim, c.w < 100 ? 0 : -1);
    }
    auto& steps = p.Add("BUTTON_List_key_sequence_ex", eventList, Look::None);
    steps.sampleRows = {"1|K|^|Q",     "2|D|D|30 ms", "3|K|v|Q",     "4|D|D|25 ms", "5|M|^|Left",
                        "6|D|D|40 ms", "7|M|v|Left",  "8|K|^|Shift", "9|K|v|Shift"};
    // Unlike the table above, these are offsets from the list's left edge at 316, for example 408
    // - 316 = 92. Each sample row has one field per column, separated by '|'.
    steps.sampleColumns = {0, 40, 92, 148};
    steps.sampleRowHeight = 22;
    for (const auto& c : cols)
        p.Add(c.marker, QRect(c.x, 120, c.w, 22), Look::None).Hidden();
    const std::pair<const char*, Glyph> itemCmds[6] = {{"Insert_Delay", Glyph::Clock},
                                                       {"Macro_Item_Delete", Glyph::Trash},
                                                       {"Macro_Item_Delete_All", Glyph::TrashAll},
                                                       {"Macro_Item_Up", Glyph::Up},
                                                       {"Macro_Item_Down", Glyph::Down},
                                                       {"Macro_Item_Insert", Glyph::Insert}};
    for (int k = 0; k < 6; ++k) {
        p.Add(itemCmds[k].first, QRect(316 + k * 48, 454, 40, 36), Look::Icon)
            .With(itemCmds[k].second);
    }

    // Options; the insert pages cover "Page Insert Option" while they are open.
    AddLabel(p, "Caption Insert Option", QRect(656, 68, 172, 24), 184, 10, pal::TextDim);
    // The area has the size of MacroInsertPage, 188 x 396, and must change together with it. The
    // delay page is 250 high and so ends at 96 + 250 = 346, above the mode choice at 96 + 258 =
    // 354.
    p.Add("Page Insert Option", QRect(648, 96, 188, 396), Look::None).Hidden();
    AddLabel(p, "Caption Record Mode", QRect(656, 100, 172, 20), 187, 8, pal::TextDim);
    p.Add("BUTTON_Start_Record", QRect(656, 124, 112, 32), Look::Button)
        .Text(194, 11, pal::TextDim, 0);
    p.Add("BUTTON_Record_Start", QRect(772, 124, 28, 32), Look::Icon).With(Glyph::Record);
    p.Add("BUTTON_Record_Stop", QRect(804, 124, 28, 32), Look::Icon).With(Glyph::Stop);
    // Adds the radio first and its label second; the Checked() calls below depend on that order.
    // With two lines the label grows to 40 pixels and the radio moves down by 8, so both stay
    // centred on y + 20.
    auto option = [&](const char* radio, const char* caption, int y, int row, int width,
                      int lines = 1) -> Control& {
        p.Add(radio, QRect(656, y + (lines - 1) * 8, 24, 24), Look::RadioDot);
        auto& label =
            AddLabel(p, caption, QRect(684, y, width, 24 + (lines - 1) * 16), row, 8, pal::Text);
        if (lines > 1)
            label.Wrap();
        return label;
    };
    option("Record Before", "Caption Record Before", 162, 142, 148);
    // The last two controls are now the radio and its label, so size() - 2 is the radio. This has
    // to follow its option() call directly, before anything else is added.
    p.controls[p.controls.size() - 2].Checked();
    option("Record After", "Caption Record After", 188, 143, 148);

    AddLabel(p, "Caption Delay Time", QRect(656, 224, 124, 20), 186, 8, pal::TextDim);
    p.Add("BUTTON_Delay_ON_OFF", QRect(788, 222, 40, 24), Look::Switch).Checked();
    option("BUTTON_Delay_ON", "Caption Delay On", 250, 160, 148);
    p.controls[p.controls.size() - 2].Checked();
    option("BUTTON_Delay_OFF", "Caption Delay Off", 276, 161, 148);
    // The width of 88 ends the label at 772, just short of the number field at 776.
    option("BUTTON_Delay_ON_FIXED", "Caption Delay Fixed", 302, 162, 88);
    p.Add("Edit_Fixed_Delay", QRect(776, 300, 40, 28), Look::Field)
        .Literal("20", 10, pal::White, 0);
    AddLabel(p, "Caption Edit Delay", QRect(816, 302, 20, 24), -1, 8, pal::Text, 0)
        .Literal("ms", 8, pal::Text, 0);

    option("BUTTON_LoopTimes", "Caption Edit Times", 346, 163, 88);
    p.controls[p.controls.size() - 2].Checked();
    p.Add("Edit_Times", QRect(776, 344, 40, 28), Look::Field).Literal("1", 10, pal::White, 0);
    // A two-line option takes 40 pixels, so this one ends at 420 and the next can start at 428.
    option("BUTTON_LoopTimes_Until_Press", "Caption BUTTON_LoopTimes_Until_Press", 380, 164, 148,
           2);
    option("BUTTON_LoopTimes_Until_Release", "Caption BUTTON_LoopTimes_Until_Release", 428, 165,
           148, 2);

    // Row 83 is the caption the main window gives its "Apply" button, so the first button here
    // does not use row 80 as the text entry page does.
    AddOkCancel(p, 83, 82);
    return p;
}

}  // namespace skingen
