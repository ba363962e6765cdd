#pragma once
// What the harrow800ctl tests share: a private session bus for the whole test program
// (started before anything connects to a bus), and running harrow800ctl as a process
// while this process's event loop keeps serving the window.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace ctltest {

// The bus's address, or empty when dbus-daemon is missing (the tests then skip).
QString BusAddress();

struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// harrow800ctl ARGS; extra environment entries "NAME=VALUE" on top of this process's.
CtlRun RunCtl(const QStringList& args, const QStringList& environment = {}, int timeoutMs = 30000);
QString CtlPath();

// Bad input with its exit code and a part of its message, through the program or not.
struct BadInput {
    QStringList args;
    int exitCode;
    QString message;
};
const std::vector<BadInput>& BadInputs();
QString ProgramPath();

}  // namespace ctltest
