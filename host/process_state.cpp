#include "host/process_state.h"

#include <utility>

#include "platform/ui/event_pump.h"

namespace {
// Touched on the UI thread only.
ProcessState* g_scoped = nullptr;
ProcessState* g_unscoped = nullptr;
}  // namespace

ProcessState::ProcessState() = default;

ProcessState::~ProcessState() {
    DestroySlots();
}

ProcessState& ProcessState::Current() {
    if (g_scoped != nullptr)
        return *g_scoped;
    if (g_unscoped == nullptr) {
        // Kept to the end of the process: its parts may hold widgets that must not be
        // deleted after the application object is gone.
        g_unscoped = new ProcessState();
        plat::UseTerminationFlag(&g_unscoped->terminating);
    }
    return *g_unscoped;
}

bool ProcessState::IsScoped() {
    return g_scoped != nullptr;
}

std::size_t ProcessState::NextKey() {
    static std::size_t next = 0;
    return next++;
}

void* ProcessState::Find(std::size_t key) const {
    return key < slots_.size() ? slots_[key].object : nullptr;
}

void ProcessState::Add(std::size_t key, void* object, Deleter deleter) {
    if (key >= slots_.size())
        slots_.resize(key + 1);
    slots_[key] = {object, deleter};
    order_.push_back(key);
}

void ProcessState::DestroySlots() {
    // A part's destructor may reach a part destroyed before it; that one is made afresh
    // and destroyed in turn, so the loop ends with nothing left.
    while (!order_.empty()) {
        const std::size_t key = order_.back();
        order_.pop_back();
        const Entry entry = std::exchange(slots_[key], Entry{});
        entry.deleter(entry.object);
    }
}

ScopedProcessState::ScopedProcessState() {
    if (g_scoped != nullptr)
        return;
    owned_.reset(new ProcessState());
    g_scoped = owned_.get();
    plat::UseTerminationFlag(&owned_->terminating);
}

ScopedProcessState::~ScopedProcessState() {
    if (!owned_)
        return;
    owned_->DestroySlots();
    g_scoped = nullptr;
    plat::UseTerminationFlag(g_unscoped != nullptr ? &g_unscoped->terminating : nullptr);
    owned_.reset();
}
