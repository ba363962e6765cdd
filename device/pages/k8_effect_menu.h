#pragma once
// The lighting effects of the K8 mouse: names, and whether speed and colour apply.
#include <QString>

#include "core/k8_light_effects.h"

class QMenu;

using core::kK8EffectCount;
using core::kK8LightEffects;

// Effects 7 and above have neither speed nor colour, and no name.
bool K8EffectHasSpeed(int effect);
bool K8EffectHasColor(int effect);
QString K8EffectName(int effect);

// Empties the menu and fills it with the seven effect names, tags 0..6; the current
// effect's entry is checked.
void FillEffectMenu(QMenu* menu, int current);
