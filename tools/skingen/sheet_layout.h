#pragma once
// What the two contact sheets share: their languages (English, German, French), the sample caption
// of a control and the sheet that puts every page under its file name.
#include <QImage>
#include <QString>
#include <string>
#include <vector>

#include "tools/skingen/skin_page.h"

namespace skingen {

struct SheetLanguage {
    const char* code;
    int index;  // language table row
};
inline constexpr SheetLanguage kSheetLanguages[] = {{"en", 0}, {"de", 4}, {"fr", 3}};

// Background of the sheet and of the parts a window's mask cuts away.
inline constexpr QRgb kSheetColour = qRgb(0x40, 0x42, 0x48);

// The caption a control shows in a language: its row of the language table followed by
// its own text.
QString SampleCaption(const Control& c, int language);

// Writes the pages on one sheet, in rows of at most 1960 pixels, each under its label.
// False with a message on failure.
bool WriteSheet(const std::vector<QImage>& pages, const std::vector<std::string>& labels,
                const std::string& file, std::string* error);

}  // namespace skingen
