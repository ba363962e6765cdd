#pragma once
// The review sheet: every page in its normal look with sample captions, values and
// colours drawn where the program puts them, one PNG per page and language and one
// sheet with all pages.
#include <string>
#include <vector>

#include "tools/skingen/skin_page.h"

namespace skingen {

// Writes <dir>/<language>/<page>.png and <dir>/contact-sheet-<language>.png for English
// and German; prints captions that do not fit. Pictures come from skinDir. False with a message on
// failure.
bool WriteContactSheets(const std::vector<Page>& pages, const std::string& skinDir,
                        const std::string& dir, std::string* error);

}  // namespace skingen
