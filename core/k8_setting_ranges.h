#pragma once
// The ranges of the K8 settings as the pages offer them: DPI steps, the report rates and
// their codes, the track-bar ranges, and the number shown beside each button.
#include <array>
#include <cstdint>

namespace core {

inline constexpr int kK8MinDpi = 200;
inline constexpr int kK8MaxDpi = 26000;
inline constexpr int kK8DpiStep = 200;
inline constexpr int kK8MaxDpiIndex = kK8MaxDpi / kK8DpiStep - 1;  // DPI = 200 * (index + 1)
inline constexpr int kK8MaxLightLevel = 3;                         // speed and brightness 0..3

struct K8ReportRate {
    uint8_t code;
    int hz;
};
// In the order of the performance page's positions 0..3.
inline constexpr std::array<K8ReportRate, 4> kK8ReportRates = {{
    {8, 1000},
    {4, 2000},
    {2, 4000},
    {1, 8000},
}};

// The number the assignment page shows beside button k (0..7).
inline constexpr std::array<int, 8> kK8ButtonOrder = {1, 2, 3, 5, 4, 6, 7, 8};

constexpr int K8ReportRateHz(uint8_t code) {
    for (const K8ReportRate& r : kK8ReportRates) {
        if (r.code == code)
            return r.hz;
    }
    return 0;
}

}  // namespace core
