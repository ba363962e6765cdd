#pragma once
// The lighting effects of the K8 mouse in the order of its effect codes: the language
// row of each name, whether speed and colour apply, and the name scripts use for it.
#include <array>
#include <optional>
#include <string_view>

namespace core {

struct K8LightEffect {
    int row;  // language row of the name
    bool speed;
    bool color;
    std::string_view id;  // stable, for the command line and its JSON
};
inline constexpr int kK8EffectCount = 7;

inline constexpr std::array<K8LightEffect, kK8EffectCount> kK8LightEffects = {{
    {287, true, true, "streamer"},
    {290, true, true, "fade"},
    {286, true, true, "marquee"},
    {128, true, true, "breathe"},
    {249, true, false, "dpi-breathe"},
    {127, true, true, "steady"},
    {248, true, false, "dpi"},
}};

// The effect code of an id ("breathe"), matched without regard to case.
std::optional<int> K8EffectById(std::string_view id);

}  // namespace core
