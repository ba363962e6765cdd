#pragma once
// The program's keyboard hook: the recorder and the key-capture box receive every key
// of our windows while it is on and answer whether to swallow it.
#include "platform/widgets/keyboard_capture.h"

// Turns the hook on (once) or off; keys go to the receiver set below.
void SetKeyboardHook(bool on);
// Who gets the keys (null: keys pass). Not owned.
void SetKeyboardHookReceiver(plat::HookHandler receiver);
void ReleaseKeyboardHook();
