#pragma once
// The program's message loop seen from synchronous code: transfers wait for their answer
// while the loop keeps delivering input reports, timers and clicks.
#include <cstdint>
#include <functional>

namespace plat {

// Monotonic milliseconds, wrapping at 32 bits like the tick counter the protocol assumes.
uint32_t TickCount();

// Handles every pending event once and returns.
void ProcessMessages();

// Runs the event loop until condition() is true or timeoutMs have passed since the call.
// Sleeps between events (no spinning); the condition is checked after every event.
// Returns the last value of condition().
bool WaitUntil(const std::function<bool()>& condition, uint32_t timeoutMs);

// True once the application has begun to terminate; every wait ends then. The flag is
// the current process state's, bound by it; without one bound the program is not
// terminating and SetTerminating has nothing to set.
bool IsTerminating();
void SetTerminating(bool terminating);
void UseTerminationFlag(bool* flag);

}  // namespace plat
