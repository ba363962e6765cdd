// Text entry: the path of a program to launch (with a browse button) or a text to type.
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

Page TextEntryPage(bool launchProgram) {
    // Titles by row ("Launch Program", "Assign a string"), as the program sets them.
    Page p = Dialog(launchProgram ? "skin_lanuch_program.ini" : "skin_send_string.ini",
                    QSize(600, 244), launchProgram ? 76 : 101);
    AddLabel(p, "Hint Caption", QRect(24, 60, 552, 28), launchProgram ? 169 : 170, 12, pal::Text);
    const int fieldWidth = launchProgram ? 512 : 552;
    p.Add("Gaming path to executeable", QRect(24, 96, fieldWidth, 36), Look::Field);
    if (launchProgram) {
        p.Add("browser", QRect(544, 96, 32, 36), Look::Icon).With(Glyph::Folder);
    }
    AddLabel(p, "Hint1 Caption", QRect(24, 140, 552, 24), 178, 8, pal::TextDim).caption->bold =
        false;
    AddOkCancel(p, 80, 82);
    return p;
}

}  // namespace skingen
