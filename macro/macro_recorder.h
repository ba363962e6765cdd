#pragma once
// The macro recorder: while it records, the keyboard hook's keys become rows of the event
// list, with the delays between them when the options ask for them.
#include "core/macro_event_list.h"
#include "platform/widgets/keyboard_capture.h"

class MacroRecorder {
public:
    bool Recording() const { return recording_; }
    // Where recorded rows go in; -1 appends.
    int insertIndex = -1;

    // The hook is taken and the recorder starts afresh; Stop lets the hook go.
    void Start();
    void Stop();
    // One key from the hook while recording (RecordHookKey): its row, and the delay row
    // before it, go into the list at insertIndex.
    core::EventRecorder::Result RecordHookKey(const plat::HookKeyEvent& event,
                                              const core::SystemKeyNames& names,
                                              const core::MacroRecord& options,
                                              core::EventList& list);
    // The window lost or got the activation: the hook is let go and taken again, and the
    // recorder starts afresh.
    void Activation(bool active);

private:
    bool recording_ = false;
    core::EventRecorder recorder_;
};
