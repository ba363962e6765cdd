#include "app/command_line.h"

#include <QDir>

#include "core/command_options.h"
#include "harrow_version.h"

namespace {

// "--name VALUE" or "--name=VALUE". Returns true when args[i] is the option; i moves
// past a separate value. Every value is a file or folder name, and an empty one would
// mean the current folder or an abstract socket name: missing and empty are both refused.
bool TakeValue(const QStringList& args, qsizetype& i, const QString& name,
               std::optional<QString>& value, QString& error) {
    const QString& a = args[i];
    if (a == name) {
        if (i + 1 < args.size())
            value = args[++i];
    } else if (a.startsWith(name + QLatin1Char('='))) {
        value = a.mid(name.size() + 1);
    } else {
        return false;
    }
    if (!value || value->isEmpty()) {
        error = QStringLiteral("%1 needs a value").arg(name);
        value.reset();
    }
    return true;
}

std::filesystem::path ToPath(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& args) {
    CommandLine c;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        std::optional<QString> value;
        if (a == QLatin1String("Destroy"))
            c.destroy = true;
        else if (a == QLatin1String("DestroyDelete"))
            c.destroyDelete = true;
        else if (a == QLatin1String("Hide"))
            c.hide = true;
        else if (a == QLatin1String("Demo"))
            c.demo = true;
        else if (a == QLatin1String("Beta"))
            c.beta = true;
        else if (a == QLatin1String("--simulate"))
            c.simulate = true;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            c.help = true;
        else if (a == QLatin1String("--version"))
            c.version = true;
        else if (TakeValue(args, i, QStringLiteral("--hid-socket"), value, c.error)) {
            // A bare name would be taken as an abstract server name, not a file here.
            if (value)
                c.hidSocket = QDir::current().absoluteFilePath(*value);
        } else if (TakeValue(args, i, QStringLiteral("--sim-memory"), value, c.error)) {
            if (value)
                c.simMemory = ToPath(*value);
        } else if (TakeValue(args, i, QStringLiteral("--config-dir"), value, c.error)) {
            if (value)
                c.configDir = ToPath(*value);
        } else if (TakeValue(args, i, QStringLiteral("--data-dir"), value, c.error)) {
            if (value)
                c.dataDir = ToPath(*value);
        }
    }
    return c;
}

QString VersionText() {
    // HARROW_VERSION must be a string literal, since it is joined to the text at compile time.
    return QStringLiteral("harrow800 " HARROW_VERSION);
}

QString CommandLineHelp() {
    return QString::fromStdString(core::HelpText(core::HarrowOptions()));
}
