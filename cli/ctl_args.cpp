/*
 * Turns the words of a command line into one CtlArgs, and supplies the help text and the lists of
 * names. ParseCtlArgs makes a single pass: each option fills its own field, the first plain word
 * becomes the command and later ones its arguments. The first bad option ends the pass with
 * `error` set, so the fields hold only what came before it. The command is checked last, against
 * the same table that CtlNames lists. Whether the command's own arguments make sense is not
 * decided here.
 */
#include "cli/ctl_args.h"

#include "core/command_options.h"
#include "device/k8_named_settings.h"

namespace {

// The one table of commands: the check, its error message and `--names commands` read it, so an
// addition here reaches all three.
const char* const kCommands[] = {"list",   "show",   "set",   "profile",
                                 "export", "import", "reset", "firmware"};

// Options that use up the next word when no "=value" is attached. An option missing here would
// leave its value to be read as a plain word.
bool TakesValue(const QString& option) {
    for (const char* o : {"--profile", "--color", "--speed", "--brightness", "--hid-socket",
                          "--sim-memory", "--config-dir", "--data-dir", "--names"}) {
        if (option == QLatin1String(o))
            return true;
    }
    return false;
}

// An empty folder or socket name would silently fall back to the default one.
bool IsPathOption(const QString& option) {
    for (const char* o : {"--hid-socket", "--sim-memory", "--config-dir", "--data-dir"}) {
        if (option == QLatin1String(o))
            return true;
    }
    return false;
}

// The whole text must be a number: "3" gives 3, while "3x" and an empty text give nothing.
std::optional<int> Number(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

CtlArgs ParseCtlArgs(const QStringList& args) {
    CtlArgs out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args[i];
        QString value;
        bool hasValue = false;
        // Splits at the first "=" only, so a value may hold more of them: "--hid-socket=/tmp/a=b"
        // gives "/tmp/a=b".
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            value = arg.mid(arg.indexOf(QLatin1Char('=')) + 1);
            arg = arg.left(arg.indexOf(QLatin1Char('=')));
            hasValue = true;
        }
        // Only a double dash makes an option; a word such as "-1" counts as a plain word.
        if (!arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
            if (arg == QLatin1String("--")) {
                // After a bare "--" the rest are arguments even if they look like options. None of
                // them becomes the command, so the command has to stand before it.
                for (++i; i < args.size(); ++i)
                    out.words << args[i];
                break;
            }
            if (out.command.isEmpty())
                out.command = arg;
            else
                out.words << arg;
            continue;
        }
        // `hasValue` rather than an empty `value` decides here: "--color=" is an explicit empty
        // value and must not swallow the next word.
        if (TakesValue(arg) && !hasValue) {
            if (i + 1 >= args.size()) {
                out.error = QStringLiteral("%1 needs a value").arg(arg);
                return out;
            }
            value = args[++i];
        }
        if (IsPathOption(arg) && value.isEmpty()) {
            out.error = QStringLiteral("%1 needs a value").arg(arg);
            return out;
        }
        if (arg == QLatin1String("--json")) {
            out.json = true;
        } else if (arg == QLatin1String("--no-apply")) {
            out.apply = false;
        } else if (arg == QLatin1String("--enable") || arg == QLatin1String("--disable")) {
            // Dropping the two dashes leaves "enable" or "disable", the words the targets expect.
            // If both are given, the later one wins.
            out.enable = arg.mid(2);
        } else if (arg == QLatin1String("--current")) {
            out.current = true;
        } else if (arg == QLatin1String("--simulate")) {
            out.local.simulate = true;
        } else if (arg == QLatin1String("--help")) {
            out.help = true;
        } else if (arg == QLatin1String("--version")) {
            out.version = true;
        } else if (arg == QLatin1String("--names")) {
            out.names = value;
        } else if (arg == QLatin1String("--profile")) {
            // The parser's result is zero-based, while `profile` keeps 0 for the shown profile.
            // "--profile 3" is parsed as 2 and stored as 3.
            const std::optional<int> p = k8names::ParseProfileNumber(value);
            if (!p) {
                out.error = QStringLiteral("--profile takes 1-5, not \"%1\"").arg(value);
                return out;
            }
            out.profile = *p + 1;
        } else if (arg == QLatin1String("--color")) {
            out.color = value;
        } else if (arg == QLatin1String("--speed") || arg == QLatin1String("--brightness")) {
            // A negative number has to be refused, because -1 in `speed` and `brightness` means
            // that the option was not given. The upper end is not tested here.
            const std::optional<int> n = Number(value);
            if (!n || *n < 0) {
                out.error = QStringLiteral("%1 takes 0-3, not \"%2\"").arg(arg, value);
                return out;
            }
            (arg == QLatin1String("--speed") ? out.speed : out.brightness) = *n;
        } else if (arg == QLatin1String("--hid-socket")) {
            out.local.hidSocket = value;
        } else if (arg == QLatin1String("--sim-memory")) {
            out.local.simMemory = value.toStdU16String();
        } else if (arg == QLatin1String("--config-dir")) {
            out.local.configDir = value.toStdU16String();
        } else if (arg == QLatin1String("--data-dir")) {
            out.local.dataDir = value.toStdU16String();
        } else {
            out.error = QStringLiteral("unknown option %1").arg(arg);
            return out;
        }
    }
    // These three need no command, so they return before its absence becomes an error.
    if (out.help || out.version || !out.names.isEmpty())
        return out;
    if (out.command.isEmpty()) {
        out.error = QStringLiteral("no command");
        return out;
    }
    bool known = false;
    for (const char* c : kCommands)
        known = known || out.command == QLatin1String(c);
    if (!known) {
        QStringList list;
        for (const char* c : kCommands)
            list << QLatin1String(c);
        out.error = QStringLiteral("unknown command \"%1\"; commands: %2")
                        .arg(out.command, list.join(QStringLiteral(", ")));
    }
    return out;
}

QString CtlHelp() {
    return QString::fromStdString(core::HelpText(core::CtlOptions()));
}

// An unknown kind gives no list at all, which a caller can tell apart from an empty one.
std::optional<QStringList> CtlNames(const QString& kind) {
    if (kind == QLatin1String("commands")) {
        QStringList list;
        for (const char* c : kCommands)
            list << QLatin1String(c);
        return list;
    }
    if (kind == QLatin1String("effects"))
        return k8names::EffectIds() << QStringLiteral("off");
    if (kind == QLatin1String("functions"))
        return k8names::CatalogueNames()
               << QStringLiteral("key") << QStringLiteral("combo") << QStringLiteral("macro")
               << QStringLiteral("launch") << QStringLiteral("text") << QStringLiteral("off");
    if (kind == QLatin1String("keys"))
        return k8names::KeyNames();
    if (kind == QLatin1String("rates")) {
        QStringList list;
        for (int hz : k8names::ReportRates())
            list << QString::number(hz);
        return list;
    }
    if (kind == QLatin1String("profiles"))
        return QStringList{"1", "2", "3", "4", "5"};
    return std::nullopt;
}
