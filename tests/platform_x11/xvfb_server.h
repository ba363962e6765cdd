#pragma once
// A private Xvfb server for one test. The server picks a free display itself and writes
// its number once it accepts clients (-displayfd), so two tests started at the same moment
// never end up sharing one server, and none connects before the server is ready.
#include <QElapsedTimer>
#include <QProcess>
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
        process_.setReadChannel(QProcess::StandardOutput);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStandardPaths::findExecutable("Xvfb"),
                       {"-displayfd", "1", "-screen", "0", geometry, "-nolisten", "tcp"});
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
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return false;
        display_ = QStringLiteral(":%1").arg(number);
        return true;
    }

    const QString& Display() const { return display_; }
    bool Running() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
    QString display_;
};
