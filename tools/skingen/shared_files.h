#pragma once
// The skin files that belong to no single page: the track-bar thumbs (arrow bitmaps),
// the list-box scroll-bar grid, the update button pictures, the macro number fields, the
// device picture, and the tray icons.
#include <string>
#include <vector>

#include "tools/skingen/skin_page.h"

namespace skingen {

bool WriteSharedFiles(const std::vector<Page>& pages, const std::string& dataDir,
                      std::string* error);

}  // namespace skingen

namespace skingen {
// A track-bar thumb as the arrow bitmaps carry it (key colour around the knob).
QImage ThumbImage(bool vertical, bool enabled);
QColor ThumbKey();
}  // namespace skingen
