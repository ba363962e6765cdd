#pragma once
// Whether a window can be shown at all, asked before the GUI application object exists:
// that object ends the process when it cannot reach a display.
#include <QString>
#include <optional>

namespace plat {

// Nothing when the session has a display for the windowing system Qt will pick;
// otherwise a short reason for the user.
std::optional<QString> NoDisplayReason();

}  // namespace plat
