#pragma once
// A private Xvfb server for one test. A display whose lock another server holds is not
// taken, so two tests started at the same moment never share one server, and the server
// writes its number once it accepts clients (-displayfd), so none connects too early.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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

    // Starts the server and waits (up to 10 s) until it accepts clients.
    bool Start(const QString& geometry = QStringLiteral("1024x768x24")) {
        // A number drawn from a wide range rather than the lowest free one: a server that
        // takes the number of one that is just ending can lose its socket file to the
        // other's clean-up. A number in use makes the server end at once; another is drawn.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const int number = QRandomGenerator::global()->bounded(100, 30000);
            if (StartOnce(geometry, number) && AbstractSocketAnswers())
                return true;
            Stop();
        }
        return false;
    }

    const QString& Display() const { return display_; }
    bool Running() const { return process_.state() == QProcess::Running; }

private:
    void Stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

    bool AbstractSocketAnswers() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray name = "/tmp/.X11-unix/X" + display_.mid(1).toLatin1();
        // Abstract names start with a zero byte and are not terminated.
        std::copy(name.begin(), name.end(), addr.sun_path + 1);
        const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
        ::close(fd);
        return ok;
    }

    // -displayfd: the server writes the number once it accepts clients. -noreset: by
    // default the server resets when its last client leaves and refuses connections
    // meanwhile, so a program that probes the display and then opens it could be turned
    // away.
    bool StartOnce(const QString& geometry, int number) {
        process_.setReadChannel(QProcess::StandardOutput);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStandardPaths::findExecutable("Xvfb"),
                       {QStringLiteral(":%1").arg(number), "-displayfd", "1", "-screen", "0",
                        geometry, "-nolisten", "tcp", "-noreset"});
        if (!process_.waitForStarted(5000))
            return false;
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains('\n')) {
            const qint64 left = 10000 - clock.elapsed();
            if (left <= 0 || !process_.waitForReadyRead(static_cast<int>(left)))
                return false;
            out += process_.readAllStandardOutput();
        }
        bool ok = false;
        const int written = out.trimmed().toInt(&ok);
        if (!ok || written != number)
            return false;
        display_ = QStringLiteral(":%1").arg(number);
        return true;
    }

    QProcess process_;
    QString display_;
};
