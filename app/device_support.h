#pragma once
#if __has_include("device/device_registry.h") && __has_include("device/device_base.h")
#include "device/device_base.h"
#include "device/device_registry.h"
#define HARROW_HAVE_DEVICES 1
#else
class TDeviceRegistry {};
#endif
