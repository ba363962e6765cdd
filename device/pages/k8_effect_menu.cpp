/*
 * Fills the menu of light effects and stores the picked one in the shown profile. The effect
 * number ties both together: it indexes kK8LightEffects and goes with the menu entry, and outside
 * the table the lookups give false or an empty string.
 */
#include "device/pages/k8_effect_menu.h"

#include <QAction>
#include <QMenu>

#include "controls/host_controls.h"
#include "core/k8_profile.h"
#include "device/device_k8.h"
#include "device/pages/k8_pages.h"
#include "host/host_services.h"

bool K8EffectHasSpeed(int effect) {
    return effect >= 0 && effect < kK8EffectCount &&
           kK8LightEffects[static_cast<std::size_t>(effect)].speed;
}

bool K8EffectHasColor(int effect) {
    return effect >= 0 && effect < kK8EffectCount &&
           kK8LightEffects[static_cast<std::size_t>(effect)].color;
}

QString K8EffectName(int effect) {
    if (effect < 0 || effect >= kK8EffectCount)
        return QString();
    return GetLanguageText(kK8LightEffects[static_cast<std::size_t>(effect)].row);
}

void FillEffectMenu(QMenu* menu, int current) {
    if (menu == nullptr)
        return;
    menu->clear();
    for (int e = 0; e < kK8EffectCount; ++e) {
        AddMenuItem(menu, K8EffectName(e), e);
        QAction* item = menu->actions().back();
        item->setCheckable(true);
        item->setChecked(e == current);
    }
}

void K8Pages::EffectPicked(int effect) {
    if (effect < 0 || effect >= kK8EffectCount)
        return;
    core::SettingsBlock& sb = dev_.Profile(dev_.shownProfile).settings;
    // The multi-colour flag shares this byte with the effect number, so it is carried over: flag
    // plus old effect becomes flag plus new effect.
    sb.lightEffect = static_cast<uint8_t>((sb.lightEffect & core::kMultiColorFlag) | effect);
    RefreshBacklightPage(false);
    PreviewLater();
}
