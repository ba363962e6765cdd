/*
 * Turns the arguments into a CommandLine in one pass from left to right. Words and flags set
 * booleans, while options with a value go through TakeValue, which may use up the following
 * argument as well. A mistake does not stop the pass: its message goes into the error field, where
 * a later mistake replaces an earlier one, so the caller has to check that field. The version and
 * help texts are built here too.
 */
#include "app/command_line.h"

#include <QDir>

#include "core/command_options.h"
#include "harrow_version.h"

namespace {

// "--name VALUE" or "--name=VALUE". Returns true when args[i] is the option; i moves
// past a separate value.
bool TakeValue(const QStringList& args, qsizetype& i, const QString& name,
               std::optional<QString>& value, QString& error) {
    const QString& a = args[i];
    if (a == name) {
        // An option at the very end still counts as recognised: the result is true, value stays
        // unset and the caller skips the assignment.
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(name);
            return true;
        }
        // The next argument is taken whatever it looks like: "--data-dir --help" names a folder
        // "--help" and does not ask for help.
        value = args[++i];
        return true;
    }
    if (a.startsWith(name + QLatin1Char('='))) {
        // For "--config-dir=abc" the name has 12 characters, so the value starts at position 13
        // and is "abc". Nothing after the "=" gives an empty value, not a missing one.
        value = a.mid(name.size() + 1);
        return true;
    }
    return false;
}

std::filesystem::path ToPath(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

// An empty folder name would put every file into the current folder.
std::optional<std::filesystem::path> ToFolder(const QString& name, const QString& value,
                                              QString& error) {
    // The empty result leaves the option unset, as if it had not been given, with the reason in
    // error.
    if (value.isEmpty()) {
        error = QStringLiteral("%1 needs a folder").arg(name);
        return std::nullopt;
    }
    return std::filesystem::path(value.toStdString());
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
                c.hidSocket = value->isEmpty() ? *value : QDir::current().absoluteFilePath(*value);
        } else if (TakeValue(args, i, QStringLiteral("--sim-memory"), value, c.error)) {
            if (value)
                c.simMemory = ToPath(*value);
        } else if (TakeValue(args, i, QStringLiteral("--config-dir"), value, c.error)) {
            if (value)
                c.configDir = ToFolder(QStringLiteral("--config-dir"), *value, c.error);
        } else if (TakeValue(args, i, QStringLiteral("--data-dir"), value, c.error)) {
            if (value)
                c.dataDir = ToFolder(QStringLiteral("--data-dir"), *value, c.error);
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
