// harrow800ctl: the command line of harrow800. With the program running it asks the
// program over the session bus; otherwise it opens the mouse itself.
#include <unistd.h>
#include <QCoreApplication>
#include <QLocale>
#include <cstdio>
#include <memory>

#include "cli/ctl_args.h"
#include "cli/ctl_bus_target.h"
#include "cli/ctl_local_target.h"
#include "cli/ctl_output.h"
#include "core/ini_file.h"
#include "core/language_tables.h"
#include "harrow_version.h"
#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/system/atomic_file.h"
#include "platform/system/paths.h"

namespace {

void Print(FILE* to, const QString& text) {
    // The text is converted to the locale's encoding, so a character which that encoding lacks
    // does not come through.
    std::fputs(text.toLocal8Bit().constData(), to);
}

int Fail(int code, const QString& text) {
    Print(stderr, QStringLiteral("harrow800ctl: %1\n").arg(text));
    return code;
}

// The program's language setting (config_main.ini) and the system's, as the window picks.
void ChooseLanguage(const CtlArgs& args) {
    const plat::AppPaths paths = plat::ResolvePaths(args.local.configDir, args.local.dataDir);
    // -1 stands for no setting: it remains when the file cannot be read and is the default when
    // the key is absent.
    int setting = -1;
    if (const auto text = plat::ReadTextFile(paths.configDir / "config_main.ini"))
        setting = core::IniFile::Parse(*text).ReadInteger("Setting", "Language", -1);
    for (int language : core::MenuLanguages())
        CurrentLanguage().SetOffered(language, true);
    CurrentLanguage().Choose(
        setting, core::SystemLanguageFromLocale(QLocale::system().name().toStdString()));
}

// "set dpi STAGE VALUE", ... with the words as they came.
int Number(const QString& text, bool* ok) {
    // The whole word has to be a decimal int: "12x" or a value too large for int sets ok to false
    // and returns 0.
    return text.toInt(ok);
}

// Checks the number of words before indexing them and returns a usage error before the target is
// asked. Only the form of a number is checked here: a profile or button number out of range goes
// on to the target unchanged. The target's result is kept in r and judged once at the end.
int Run(const CtlArgs& a, CtlTarget& target) {
    const QStringList& w = a.words;
    CtlResult r;
    const auto words = [&](qsizetype n) { return w.size() == n; };
    bool ok1 = true, ok2 = true;
    if (a.command == QLatin1String("list")) {
        if (!words(0))
            return Fail(kExitUsage, QStringLiteral("list takes no arguments"));
        r = target.List();
        if (r.exitCode == kExitDone)
            Print(stdout, a.json ? JsonText(r.json) : PlainList(r.json));
    } else if (a.command == QLatin1String("show")) {
        if (!words(0))
            return Fail(kExitUsage, QStringLiteral("show takes only --profile N and --json"));
        r = target.Show(a.profile);
        if (r.exitCode == kExitDone)
            Print(stdout, a.json ? JsonText(r.json) : PlainShow(r.json));
    } else if (a.command == QLatin1String("set")) {
        // value(0) gives an empty string when no word follows set, where w[0] would be out of
        // range, so a bare "set" reaches the usage message below.
        const QString what = w.value(0);
        if (what == QLatin1String("dpi") && words(3)) {
            const int stage = Number(w[1], &ok1), dpi = Number(w[2], &ok2);
            if (!ok1 || !ok2)
                return Fail(kExitUsage, QStringLiteral("set dpi STAGE VALUE takes two numbers"));
            r = target.SetDpi(stage, dpi, a.color, a.enable, a.current, a.apply);
        } else if (what == QLatin1String("rate") && words(2)) {
            const int hz = Number(w[1], &ok1);
            if (!ok1)
                return Fail(kExitUsage, QStringLiteral("set rate HZ takes a number"));
            r = target.SetRate(hz, a.apply);
        } else if (what == QLatin1String("light") && words(2)) {
            r = target.SetLight(w[1], a.color, a.speed, a.brightness, a.apply);
        } else if (what == QLatin1String("button") && w.size() >= 3) {
            const int button = Number(w[1], &ok1);
            if (!ok1)
                return Fail(kExitUsage, QStringLiteral("set button N ACTION: N is 1-8"));
            // The action may be several words: "set button 4 a b" passes button 4 and the function
            // "a b".
            r = target.SetButton(button, w.mid(2).join(QLatin1Char(' ')), a.apply);
        } else {
            return Fail(kExitUsage,
                        QStringLiteral("set takes dpi STAGE VALUE, rate HZ, light EFFECT or "
                                       "button N ACTION"));
        }
    } else if (a.command == QLatin1String("profile") || a.command == QLatin1String("reset")) {
        // w[0] exists only when there is a word, so the conversion is skipped for a wrong count
        // and the count alone then causes the usage error.
        const int n = words(1) ? Number(w[0], &ok1) : 0;
        if (!words(1) || !ok1)
            return Fail(kExitUsage, QStringLiteral("%1 N: N is 1-5").arg(a.command));
        r = a.command == QLatin1String("profile") ? target.SwitchProfile(n)
                                                  : target.ResetProfile(n, a.apply);
    } else if (a.command == QLatin1String("export") || a.command == QLatin1String("import")) {
        const int n = words(2) ? Number(w[0], &ok1) : 0;
        if (!words(2) || !ok1)
            return Fail(kExitUsage, QStringLiteral("%1 N FILE: N is 1-5").arg(a.command));
        r = a.command == QLatin1String("export") ? target.ExportProfile(n, w[1])
                                                 : target.ImportProfile(n, w[1], a.apply);
    } else if (a.command == QLatin1String("firmware")) {
        if (!words(1))
            return Fail(kExitUsage, QStringLiteral("firmware FILE"));
        const bool terminal = ::isatty(STDOUT_FILENO) == 1;
        int lastShown = -1;
        // The callback refers to locals of this function, so a target may call it only until
        // UpdateFirmware returns.
        r = target.UpdateFirmware(w[0], [&](int position, int maximum) {
            const int percent = maximum > 0 ? position * 100 / maximum : 0;
            // Redraws only when the percentage changes: 1 of 300 and 2 of 300 both give 0, so the
            // second is skipped. Starting lastShown at -1 lets the first 0 through.
            if (!terminal || percent == lastShown)
                return;
            lastShown = percent;
            Print(stdout, QStringLiteral("\rfirmware: %1 %").arg(percent, 3));
            // The progress line has no newline yet, so a line-buffered stdout would hold it back
            // without the flush.
            std::fflush(stdout);
        });
        // Ends the progress line, also after a failure, so the error message starts on a line of
        // its own.
        if (terminal && lastShown >= 0)
            Print(stdout, QStringLiteral("\n"));
    }
    if (r.exitCode != kExitDone)
        return Fail(r.exitCode, r.message);
    return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Help, version, argument errors and --names are answered before the bus or the mouse is
    // touched, so they need neither. Help and version are tested before the error and win over a
    // bad argument.
    const CtlArgs a = ParseCtlArgs(args);
    if (a.help) {
        Print(stdout, CtlHelp());
        return kExitDone;
    }
    if (a.version) {
        std::printf("harrow800ctl %s\n", HARROW_VERSION);
        return kExitDone;
    }
    if (!a.error.isEmpty())
        return Fail(kExitUsage, a.error + QStringLiteral(" (see --help)"));
    if (!a.names.isEmpty()) {
        const std::optional<QStringList> names = CtlNames(a.names);
        if (!names)
            return Fail(kExitUsage, QStringLiteral("--names takes commands, effects, functions, "
                                                   "keys, rates or profiles"));
        Print(stdout, names->join(QLatin1Char('\n')) + QLatin1Char('\n'));
        return kExitDone;
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("harrow800ctl"));
    // Declared before target and so destroyed after it, since locals go in reverse order.
    ScopedProcessState processState;
    // The plain output reads its captions from the current language, so this has to come before
    // Run().
    ChooseLanguage(a);
    std::unique_ptr<CtlTarget> target = ConnectRunningProgram();
    if (!target) {
        CtlResult failure;
        target = OpenMouseHere(a.local, &failure);
        if (!target)
            return Fail(failure.exitCode, failure.message);
    }
    return Run(a, *target);
}
