#pragma once
// The command line of harrow800ctl (see harrow800ctl(1)).
#include <QString>
#include <QStringList>
#include <optional>

#include "cli/ctl_local_target.h"

struct CtlArgs {
    QString command;    // list, show, set, profile, export, import, reset, firmware
    QStringList words;  // the command's own arguments
    bool json = false;
    bool apply = true;  // --no-apply clears it
    int profile = 0;    // show --profile N; 0 the shown one
    QString color;      // --color
    QString enable;     // "enable" or "disable"
    bool current = false;
    int speed = -1;
    int brightness = -1;
    bool help = false;
    bool version = false;
    QString names;  // --names KIND
    LocalOptions local;
    QString error;  // a usage error, for stderr
};

CtlArgs ParseCtlArgs(const QStringList& args);
QString CtlHelp();
// The names of one kind (--names), or nothing for an unknown kind.
std::optional<QStringList> CtlNames(const QString& kind);
