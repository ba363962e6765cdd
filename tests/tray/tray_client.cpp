// A tray icon as harrow800 makes it: hint with a battery line, a menu, enabled. Prints
// "ACTIVATED" for every activation and ends after 20 s or when stdin closes.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

#include <unistd.h>

#include "platform/widgets/tray_icon.h"

int RunTrayClient(int argc, char** argv) {
    QApplication app(argc, argv);
    auto tray = plat::MakeSystemTrayIcon();
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::red);
    tray->SetIcon(QIcon(pixmap));
    tray->SetHint("Nyxon Harrow 800\nBAT: 5%");
    QMenu menu;
    menu.addAction("Configuration");
    menu.addAction("Exit");
    tray->SetMenu(&menu);
    tray->SetEnabled(true);
    tray->SetVisible(true);
    tray->OnDoubleClick = [] {
        std::printf("ACTIVATED\n");
        std::fflush(stdout);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    QTimer::singleShot(20000, &app, &QApplication::quit);
    std::printf("STARTED %d\n", tray->TrayAvailable() ? 1 : 0);
    std::fflush(stdout);
    return app.exec();
}
