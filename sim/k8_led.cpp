// The ten LED colours of feature report 19, from the lighting the mouse shows and time.
#include <cmath>

#include "sim/k8_state.h"

namespace sim {

namespace {

struct Color {
    double r, g, b;
};

Color Hue(double degrees) {
    const double h = std::fmod(degrees, 360.0) / 60.0;
    const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
    switch (static_cast<int>(h)) {
        case 0:
            return {1, x, 0};
        case 1:
            return {x, 1, 0};
        case 2:
            return {0, 1, x};
        case 3:
            return {0, x, 1};
        case 4:
            return {x, 0, 1};
        default:
            return {1, 0, x};
    }
}

}  // namespace

std::vector<uint8_t> K8State::LedColors(std::chrono::steady_clock::time_point now) const {
    std::vector<uint8_t> out(30, 0);
    const auto s = ShownSettings();
    if (s[2] == 0)
        return out;
    const double t = static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    const int effect = s[3] & 0x7F;
    const bool multi = (s[3] & 0x80) != 0;
    const double period = 4000.0 / (1 + (s[4] & 3));     // one cycle, faster with speed
    const double phase = std::fmod(t, period) / period;  // 0..1
    const double level = (1 + (s[5] & 3)) / 4.0;
    const int stage = s[1] < 5 ? s[1] : 0;
    const Color own{s[37] / 255.0, s[38] / 255.0, s[39] / 255.0};
    const Color stageColor{s[8 + 5 * stage] / 255.0, s[9 + 5 * stage] / 255.0,
                           s[10 + 5 * stage] / 255.0};
    const double pi = 3.14159265358979;
    for (int i = 0; i < 10; ++i) {
        Color c = multi ? Hue(360.0 * phase + 36.0 * i) : own;
        double k = 1.0;
        switch (effect) {
            case 0:  // streamer: a wave running along the LEDs
                k = 0.5 + 0.5 * std::sin(2 * pi * (phase - i / 10.0));
                break;
            case 1:  // fade in and out
                k = phase < 0.5 ? 2 * phase : 2 * (1 - phase);
                break;
            case 2:  // marquee: one LED lit at a time
                k = static_cast<int>(phase * 10) == i ? 1.0 : 0.0;
                break;
            case 3:  // breathe
                k = 0.5 - 0.5 * std::cos(2 * pi * phase);
                break;
            case 4:  // the current stage's colour, breathing
                c = stageColor;
                k = 0.5 - 0.5 * std::cos(2 * pi * phase);
                break;
            case 6:  // the current stage's colour
                c = stageColor;
                break;
            default:  // 5: all on
                break;
        }
        out[3 * i + 0] = static_cast<uint8_t>(std::lround(255 * c.r * k * level));
        out[3 * i + 1] = static_cast<uint8_t>(std::lround(255 * c.g * k * level));
        out[3 * i + 2] = static_cast<uint8_t>(std::lround(255 * c.b * k * level));
    }
    return out;
}

}  // namespace sim
