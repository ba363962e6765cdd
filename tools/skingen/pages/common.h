#pragma once
// Pieces that the dialog pages share: the frame with its title and close button, and the
// confirm and cancel buttons at the bottom right.
#include <functional>

#include "tools/skingen/draw.h"
#include "tools/skingen/palette.h"
#include "tools/skingen/skin_page.h"

namespace skingen {

inline constexpr int kTitleHeight = 48;

// A shaped dialog of the given size with "Caption Title" and "Exit"; extra background
// drawing runs after the frame.
Page Dialog(std::string ini, QSize size, int titleRow,
            const std::function<void(QPainter&)>& extra = {});
// "Ok" and, when asked, "Cancel" at the bottom right; returns the top of the button row.
int AddOkCancel(Page& p, int okRow, int cancelRow, bool withCancel = true);
// A label (the program sets its caption and disables it).
Control& AddLabel(Page& p, std::string name, QRect r, int row, int size, QColor colour,
                  int align = -1);

}  // namespace skingen

namespace skingen {

// A device page at the size of the main window's page area, with its "Page Caption".
Page DevicePage(std::string ini, int captionRow, const std::function<void(QPainter&)>& extra);
// Ten "Led Sim" overlays over a light bar in r (the page gets a colour mask).
void AddLedBar(Page& p, QRect r);

}  // namespace skingen
