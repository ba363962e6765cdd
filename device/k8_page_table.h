#pragma once
// The four K8 setting pages: their order, skin files and caption rows.
#include <array>

enum K8Page : int {
    kK8PagePerformance = 0,
    kK8PageDpi = 1,
    kK8PageBacklight = 2,
    kK8PageAssignment = 3,
};

// Page table rows: skin file, tab caption row, page caption row.
struct K8PageInfo {
    const char* iniFile;
    int tabRow;
    int captionRow;
};
extern const std::array<K8PageInfo, 4> kK8PageTable;
