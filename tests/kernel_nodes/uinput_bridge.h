#pragma once
// UI_SET_EVBIT, UI_SET_KEYBIT and the other UI_SET_*BIT requests are declared as taking
// a pointer to an int but pass the bit itself as the argument. The kernel's uinput reads
// it so; FUSE copies _IOC_SIZE bytes from the argument as an address and fails with
// EFAULT before the server sees the call. This program's ioctl() therefore passes such
// a request on a served file as a pointer to the bit, and every other call unchanged,
// so a client's own calls reach the served uinput node. Served files are those on a
// registered mount (a DeviceRoot of this process), or on $HARROW_TEST_DEVICE_ROOT/.nodes
// for another program started with LD_PRELOAD=build/bin/libharrow_uinput_bridge.so.
#include <sys/types.h>

namespace kernelnodes {

void RegisterServedMount(dev_t device);
void ForgetServedMount(dev_t device);

}  // namespace kernelnodes
