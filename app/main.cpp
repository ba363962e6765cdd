#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/command_line.h"
#include "app/debug_log.h"
#include "app/instance_signal.h"
#include "app/main_window.h"
#include "controls/hint_window.h"
#include "controls/modal_runner.h"
#include "device/k8_page_table.h"
#include "dialogs/setting_dialog.h"
#include "host/process_state.h"
#include "macro/macro_editor.h"
#include "platform/system/free_memory.h"
#include "platform/system/termination_signals.h"
#include "platform/ui/display_probe.h"
#include "platform/ui/event_pump.h"
#include "skin/skin_prefetch.h"
#include "update/update_window.h"

namespace {

void ShowException(const QString& text) {
    QMessageBox::critical(nullptr, QString(), text);
}

// The pictures of the pages built at start: the main window's and the K8 pages.
std::unique_ptr<SkinPrefetch> PrefetchFirstPages(const CommandLine& commandLine) {
    const plat::AppPaths paths = plat::ResolvePaths(commandLine.configDir, commandLine.dataDir);
    std::vector<std::string> iniNames{kMainSkinFile};
    for (const K8PageInfo& page : kK8PageTable)
        iniNames.emplace_back(page.iniFile);
    return std::make_unique<SkinPrefetch>(paths.skinDir, iniNames);
}

int Run(QApplication& app, const CommandLine& commandLine) {
    std::unique_ptr<TForm1> form1;
    // Before the main window: its start can wait in a message box (on a headless
    // machine for ever) or in a device scan, and a SIGTERM then must still end the
    // program the clean way, which frees the instance lock and socket.
    plat::TerminationSignals quitSignals([&form1](int) {
        if (form1) {
            form1->ExitClick();
            return;
        }
        // The start has nothing yet that a normal exit would save.
        EndEveryModalLoop(nullptr);
        plat::SetTerminating(true);
        QCoreApplication::exit(0);
    });
    form1 = std::make_unique<TForm1>(commandLine);
    StartupMark("main window done");
    auto formSetup = std::make_unique<TFormSetup>();
    auto formHint = std::make_unique<TFormHint>();
    auto formEdit = std::make_unique<TFormEdit>();
    auto formUpdate = std::make_unique<TFormUpdate>();
    auto formDebugInfo = std::make_unique<TFormDebugInfo>();
    StartupMark("dialogs");
    form1->SetSecondaryWindows(formSetup.get(), formHint.get(), formEdit.get(), formUpdate.get());

    form1->StartRunning();
    if (!plat::IsTerminating())
        app.exec();
    // The main window goes first: it frees the devices and deletes settings when asked.
    form1.reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    plat::MapLargeBlocksApart();
    // What needs no window runs before any application object: the GUI one ends the
    // process when there is no display.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = ParseCommandLine(args);
    if (commandLine.help) {
        std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::printf("%s\n", VersionText().toLocal8Bit().constData());
        return 0;
    }
    if (!commandLine.error.isEmpty()) {
        std::fprintf(stderr, "harrow800: %s (see --help)\n",
                     commandLine.error.toLocal8Bit().constData());
        return 2;
    }
    const std::optional<QString> noDisplay = plat::NoDisplayReason();
    if (commandLine.destroy || noDisplay) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("harrow800"));
        ScopedProcessState processState;
        return RunWithoutWindow(commandLine, noDisplay.value_or(QString()));
    }

    StartupMark("libraries loaded, main");
    // Decoding them needs only the files, so it runs beside the start of Qt.
    std::unique_ptr<SkinPrefetch> prefetch = PrefetchFirstPages(commandLine);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QStringLiteral("harrow800"));
    StartupMark("Qt application");
    // Every window and device below keeps its process-wide objects here; they end with
    // the run, while the application object still exists.
    ScopedProcessState processState;
    InstallSkinPrefetch(std::move(prefetch));
    try {
        return Run(app, commandLine);
    } catch (const std::exception& e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(QString());
    }
    return 0;
}
