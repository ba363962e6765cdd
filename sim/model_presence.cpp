/*
 * Forwards presence queries and handlers to the K8 models when their header is in the source tree;
 * a build without it treats every model as present.
 */
#include "sim/model_presence.h"

#if __has_include("sim/k8_models.h")
#include "sim/k8_models.h"
#define HARROW_HAVE_K8_MODELS 1
#endif

namespace sim {

bool WatchPresence(DeviceModel& model, std::function<void(bool present)> changed) {
#ifdef HARROW_HAVE_K8_MODELS
    return SetPresenceHandler(model, std::move(changed));
#else
    (void)model;
    (void)changed;
    return false;
#endif
}

bool ModelPresent(const DeviceModel& model) {
#ifdef HARROW_HAVE_K8_MODELS
    return IsPresent(model);
#else
    (void)model;
    return true;
#endif
}

}  // namespace sim
