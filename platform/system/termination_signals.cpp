/*
 * Turns termination signals into ordinary calls from the Qt event loop. The handler puts the
 * signal number into a pipe, and a notifier on its read end passes each byte to the callback. The
 * pipe is global, so a second object built while one is active stays idle.
 */
#include "platform/system/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace plat {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int sig) {
    const int saved = errno;
    // The next one of its kind takes the default way out.
    std::signal(sig, SIG_DFL);
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal)) {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // The pipe does not block, so this ends once it is empty.
        while (::read(g_pipe[0], &byte, 1) == 1) {
            if (onSignal_)
                onSignal_(byte);
        }
    });
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (notifier_ == nullptr)
        return;
    // Default actions come back before the pipe closes, or a late signal would write to a closed
    // descriptor.
    for (int sig : kSignals)
        std::signal(sig, SIG_DFL);
    delete notifier_;
    notifier_ = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace plat
