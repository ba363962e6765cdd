// The test program runs its own X server: the application object of the fixture then
// connects to it over xcb, as the program does on a desktop.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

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

// Starts Xvfb on a free display and waits (with a deadline) for its socket.
bool StartServer() {
    const int base = 300 + static_cast<int>(::getpid() % 400);
    for (int n = base; n < base + 40; ++n) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (std::filesystem::exists(lock) || std::filesystem::exists(socket))
            continue;
        const std::string display = ":" + std::to_string(n);
        char xvfb[] = "Xvfb";
        char screenOpt[] = "-screen";
        char zero[] = "0";
        char geometry[] = "1280x800x24";
        char noListen[] = "-nolisten";
        char tcp[] = "tcp";
        std::string displayArg = display;
        char* argv[] = {xvfb, displayArg.data(), screenOpt, zero, geometry, noListen, tcp, nullptr};
        if (::posix_spawnp(&g_server, "Xvfb", nullptr, nullptr, argv, environ) != 0)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(g_server, &status, WNOHANG) == g_server) {
                g_server = -1;
                break;
            }
            if (std::filesystem::exists(socket)) {
                ::setenv("DISPLAY", display.c_str(), 1);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (g_server > 0) {
            ::kill(g_server, SIGKILL);
            ::waitpid(g_server, nullptr, 0);
            g_server = -1;
        }
    }
    return false;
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
