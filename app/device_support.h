#pragma once
// Kept for files that still include it; the device headers are always present now.
#include "device/device_base.h"
#include "device/device_registry.h"
#define HARROW_HAVE_DEVICES 1
