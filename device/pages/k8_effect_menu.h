#pragma once
// The lighting effects of the K8 mouse: names, and whether speed and colour apply.
#include <QString>
#include <array>

#include "core/k8_settings_block.h"

class QMenu;

struct K8LightEffect {
    int row;  // language row of the name
    bool speed;
    bool color;
};
inline constexpr int kK8EffectCount = core::kLightEffectCount;
extern const std::array<K8LightEffect, kK8EffectCount> kK8LightEffects;

// Effects 7 and above have neither speed nor colour, and no name.
bool K8EffectHasSpeed(int effect);
bool K8EffectHasColor(int effect);
QString K8EffectName(int effect);

// Empties the menu and fills it with the seven effect names, tags 0..6; the current
// effect's entry is checked.
void FillEffectMenu(QMenu* menu, int current);
