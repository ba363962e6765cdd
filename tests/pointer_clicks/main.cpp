// The test program runs its own X server: the application object of the fixture then
// connects to it over xcb, as the program does on a desktop.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

pid_t g_server = -1;

bool Listing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    }
    return false;
}

// Starts Xvfb, which picks a free display itself and writes its number to our pipe once it
// accepts clients (so no two test programs share a server or connect too early).
bool StartServer() {
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end goes first: it may be the very number the server writes to.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    char xvfb[] = "Xvfb";
    char displayFd[] = "-displayfd";
    char three[] = "3";
    char screenOpt[] = "-screen";
    char zero[] = "0";
    char geometry[] = "1280x800x24";
    char noListen[] = "-nolisten";
    char tcp[] = "tcp";
    char* argv[] = {xvfb, displayFd, three, screenOpt, zero, geometry, noListen, tcp, nullptr};
    const int spawned = ::posix_spawnp(&g_server, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        g_server = -1;
        return false;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        char buffer[32];
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;  // the server ended without a display
        number.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        ::kill(g_server, SIGKILL);
        ::waitpid(g_server, nullptr, 0);
        g_server = -1;
        return false;
    }
    number.erase(number.find('\n'));
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (Listing(argc, argv))
        return RUN_ALL_TESTS();
    if (!StartServer()) {
        std::fprintf(stderr, "no Xvfb display could be started\n");
        return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    const int result = RUN_ALL_TESTS();
    ::kill(g_server, SIGTERM);
    ::waitpid(g_server, nullptr, 0);
    return result;
}
