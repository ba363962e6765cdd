// harrow800-sim: serves the simulated K8 mouse and receiver over the HID socket protocol.
// Control lines on stdin: "plug", "unplug", "quit"; anything else goes to the models.
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/command_options.h"
#include "sim/socket_server.h"

#include "platform/hid/hid_backends.h"

namespace {

void Usage(std::FILE* to) {
    std::fputs(core::HelpText(core::SimulatorOptions()).c_str(), to);
}

}  // namespace

// Exits with 0 for help, 2 for a bad or missing argument and 1 when the socket can't be opened;
// otherwise the event loop's result is the exit code.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString path;
    std::optional<std::filesystem::path> memoryFile;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // The bound on i + 1 keeps the value inside the list: a trailing "--socket" without a path
        // matches no branch and ends in the usage text with code 2.
        if (args[i] == QLatin1String("--socket") && i + 1 < args.size()) {
            path = args[++i];
        } else if (args[i] == QLatin1String("--memory") && i + 1 < args.size()) {
            memoryFile = std::filesystem::path(args[++i].toStdString());
        } else if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) {
            Usage(stdout);
            return 0;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    if (path.isEmpty()) {
        Usage(stderr);
        return 2;
    }

    sim::SocketServer server;
    if (!server.Listen(path)) {
        std::fprintf(stderr, "harrow800-sim: cannot listen on %s: %s\n", qPrintable(path),
                     qPrintable(server.errorString()));
        return 1;
    }
    const auto models = plat::MakeSimulatedDevices(memoryFile);
    if (models.empty())
        std::fprintf(stderr, "harrow800-sim: no device models built in\n");
    // Whether each model is offered; a model may still be absent by itself (wireless).
    std::vector<bool> offered(models.size(), true);
    // Offering every model here matches the flags in offered, which start as true; the two must
    // agree or a later "plug" would skip a model.
    for (const auto& m : models)
        server.Plug(m);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // Lives outside the handler because a read may end in the middle of a line; the rest waits
    // here for the next one.
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A descriptor at end of input stays readable, so a notifier left enabled would fire again
        // and again.
        if (n <= 0) {
            // End of input: keep serving until killed or told to quit, but stop watching.
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t eol;
        // One read can carry several lines: "unplug\npl" runs "unplug" and leaves "pl" in pending.
        while ((eol = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            if (line.empty())
                continue;
            // Lines queued behind "quit" are dropped, and no "ok" is printed for it.
            if (line == "quit") {
                app.quit();
                return;
            }
            // A repeated "unplug" skips models already withdrawn and still answers "ok".
            if (line == "unplug") {
                for (std::size_t i = 0; i < models.size(); ++i) {
                    if (offered[i])
                        server.UnplugModel(models[i].get());
                    offered[i] = false;
                }
                std::cout << "ok" << std::endl;
                continue;
            }
            if (line == "plug") {
                for (std::size_t i = 0; i < models.size(); ++i) {
                    if (!offered[i])
                        server.Plug(models[i]);
                    offered[i] = true;
                }
                std::cout << "ok" << std::endl;
                continue;
            }
            bool known = false;
            // The line goes to all models, unplugged ones included, without stopping at the first
            // that accepts it. Several replies can therefore precede the single closing "ok".
            for (const auto& m : models) {
                std::string reply;
                if (m->Control(line, reply)) {
                    known = true;
                    m->RequestTick();
                    if (!reply.empty())
                        std::cout << reply << std::endl;
                }
            }
            // Closes the answer to a model command, after any replies; std::endl flushes, so a
            // program reading through a pipe gets it at once.
            std::cout << (known ? "ok" : "unknown command") << std::endl;
        }
    });
    return app.exec();
}
