#include "macro/macro_recorder.h"

#include "controls/keyboard_hook.h"
#include "host/host_services.h"

void MacroRecorder::Start() {
    recording_ = true;
    recorder_.Reset();
    SetKeyboardHook(true);
    DebugLog(QStringLiteral("[Setup] recording on"));
}

void MacroRecorder::Stop() {
    if (!recording_)
        return;
    recording_ = false;
    SetKeyboardHook(false);
}

core::EventRecorder::Result MacroRecorder::RecordHookKey(const plat::HookKeyEvent& event,
                                                         const core::SystemKeyNames& names,
                                                         const core::MacroRecord& options,
                                                         core::EventList& list) {
    if (!recording_)
        return {};
    const core::HookKey key =
        core::KeyFromHook(names, event.virtualKey, event.scanCode, event.flags);
    return recorder_.Feed(key, event.flags, event.time, options, &list, insertIndex);
}

void MacroRecorder::Activation(bool active) {
    if (!recording_)
        return;
    SetKeyboardHook(active);
    if (active)
        recorder_.Reset();
}
