// harrow800-test-uinput-client PATH: makes a keyboard on the uinput node at PATH the way
// a virtual keyboard does (its key bits, setup, create), types "a" and destroys it.
// Prints the first call that fails with its errno and exits 1.
#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int Fail(const char* call) {
    std::printf("%s: %s\n", call, std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const int fd = ::open(argv[1], O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Fail("open");
    if (::ioctl(fd, UI_SET_EVBIT, EV_KEY) != 0)
        return Fail("UI_SET_EVBIT");
    if (::ioctl(fd, UI_SET_KEYBIT, KEY_A) != 0)
        return Fail("UI_SET_KEYBIT");
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    std::snprintf(setup.name, sizeof setup.name, "test keyboard");
    if (::ioctl(fd, UI_DEV_SETUP, &setup) != 0)
        return Fail("UI_DEV_SETUP");
    if (::ioctl(fd, UI_DEV_CREATE) != 0)
        return Fail("UI_DEV_CREATE");
    input_event events[4] = {};
    events[0] = {{}, EV_KEY, KEY_A, 1};
    events[1] = {{}, EV_SYN, SYN_REPORT, 0};
    events[2] = {{}, EV_KEY, KEY_A, 0};
    events[3] = {{}, EV_SYN, SYN_REPORT, 0};
    if (::write(fd, events, sizeof events) != static_cast<ssize_t>(sizeof events))
        return Fail("write");
    if (::ioctl(fd, UI_DEV_DESTROY) != 0)
        return Fail("UI_DEV_DESTROY");
    ::close(fd);
    std::printf("ok\n");
    return 0;
}
