/*
 * Replaces the C library's ioctl() for the program it is linked or preloaded into. A request is
 * changed when it is one of the bit-setting uinput calls and its file lies on a known mount, found
 * by comparing device numbers. The known mounts are a small table of atomics, filled and cleared
 * by the register functions, and one mount looked up from the environment.
 */
#include "tests/kernel_nodes/uinput_bridge.h"

#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace kernelnodes {

namespace {

// Zero marks a free slot, so registering and forgetting need just a compare-and-exchange and no
// lock.
std::array<std::atomic<dev_t>, 8> registered{};

bool SetBitRequest(unsigned long request) {
    if (_IOC_TYPE(request) != UINPUT_IOCTL_BASE || _IOC_DIR(request) != _IOC_WRITE ||
        _IOC_SIZE(request) != sizeof(int))
        return false;
    const unsigned nr = _IOC_NR(request);
    // With 64-bit pointers the size test above already drops UI_SET_PHYS, whose argument is a char
    // pointer; the explicit test matters where pointers are as large as an int.
    return nr >= 100 && nr <= 110 && request != UI_SET_PHYS;
}

dev_t EnvironmentMount() {
    // Looked up once per process, so the variable and the folder must exist before the first bit
    // request on a regular file.
    static const dev_t device = [] {
        const char* root = std::getenv("HARROW_TEST_DEVICE_ROOT");
        struct stat st {};
        if (root == nullptr || ::stat((std::string(root) + "/.nodes").c_str(), &st) != 0)
            return dev_t{0};
        return st.st_dev;
    }();
    return device;
}

bool Served(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    for (const auto& d : registered) {
        if (d.load() != 0 && d.load() == st.st_dev)
            return true;
    }
    return EnvironmentMount() != 0 && EnvironmentMount() == st.st_dev;
}

}  // namespace

void RegisterServedMount(dev_t device) {
    for (auto& d : registered) {
        dev_t empty = 0;
        if (d.compare_exchange_strong(empty, device))
            return;
    }
}

void ForgetServedMount(dev_t device) {
    for (auto& d : registered) {
        dev_t same = device;
        d.compare_exchange_strong(same, 0);
    }
}

}  // namespace kernelnodes

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    if (kernelnodes::SetBitRequest(request) && kernelnodes::Served(fd)) {
        int bit = static_cast<int>(reinterpret_cast<intptr_t>(arg));
        return static_cast<int>(::syscall(SYS_ioctl, fd, request, &bit));
    }
    // The system call is made directly because calling ioctl() would enter this function again.
    return static_cast<int>(::syscall(SYS_ioctl, fd, request, arg));
}
