#pragma once
// A private Xvfb server for one test, on a display number nobody else uses.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTimer>
#include <filesystem>

#include <unistd.h>

#include "platform/ui/event_pump.h"

class XvfbServer {
public:
    ~XvfbServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000)) {
                process_.kill();
                process_.waitForFinished(3000);
            }
        }
    }

    static bool Available() { return !QStandardPaths::findExecutable("Xvfb").isEmpty(); }

    // Starts the server and waits until it accepts clients.
    bool Start() {
        const int base = 200 + static_cast<int>(getpid() % 500);
        for (int n = base; n < base + 40; ++n) {
            if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
                std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                continue;
            display_ = QStringLiteral(":%1").arg(n);
            process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process_.start(QStandardPaths::findExecutable("Xvfb"),
                           {display_, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
            if (!process_.waitForStarted(5000))
                return false;
            if (WaitForServer())
                return true;
            process_.kill();
            process_.waitForFinished(3000);
        }
        return false;
    }

    const QString& Display() const { return display_; }

private:
    // The server makes its socket once it accepts clients.
    bool WaitForServer() {
        QTimer poll;
        poll.start(50);
        const std::string socket = "/tmp/.X11-unix/X" + display_.mid(1).toStdString();
        return plat::WaitUntil(
                   [&] {
                       if (process_.state() == QProcess::NotRunning)
                           return true;
                       ready_ = std::filesystem::exists(socket);
                       return ready_;
                   },
                   10000) &&
               ready_;
    }

    QProcess process_;
    QString display_;
    bool ready_ = false;
};
