#pragma once
// A firmware update without the update window, for the command line and the session bus:
// the same file checks and loader, with the loader's progress handed to a callback.
// Nothing is written for a file that fails a check.
#include <QString>
#include <functional>

#include "device/k8_named_settings.h"

class TClassDevice;

// progress hears (position, maximum) as the loader's progress bar would.
k8names::Result RunFirmwareFile(TClassDevice& device, const QString& path,
                                const std::function<void(int position, int maximum)>& progress);
