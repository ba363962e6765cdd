/*
 * Finds a light effect's index in kK8LightEffects by its text id, ignoring the case of the
 * argument.
 */
#include "core/k8_light_effects.h"

#include <cctype>

namespace core {

std::optional<int> K8EffectById(std::string_view id) {
    for (int e = 0; e < kK8EffectCount; ++e) {
        const std::string_view known = kK8LightEffects[static_cast<std::size_t>(e)].id;
        // Equal lengths keep known[i] in bounds below.
        if (known.size() != id.size())
            continue;
        bool same = true;
        // Only the argument is lowered, so a table id with a capital letter would never match.
        for (std::size_t i = 0; i < id.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(id[i])) == known[i];
        if (same)
            return e;
    }
    return std::nullopt;
}

}  // namespace core
