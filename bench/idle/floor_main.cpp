// harrow800-floor: the least a Qt 6 tray program does (a tray icon with a menu, then the
// event loop), to compare harrow800's start-up time, idle CPU and memory against.
//   harrow800-floor [--quit-after-ms N]
// Prints "tray-ready <ms>" (since the process started) once the event loop runs.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace {

double MsSinceProcessStart() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (f == nullptr)
        return -1;
    unsigned long long startTicks = 0;
    // Field 22 is the start time in clock ticks since boot; the name (field 2) has no spaces
    // here.
    const int n = std::fscanf(f,
                              "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u "
                              "%*d %*d %*d %*d %*d %*d %llu",
                              &startTicks);
    std::fclose(f);
    if (n != 1)
        return -1;
    const double startMs = 1000.0 * static_cast<double>(startTicks) / sysconf(_SC_CLK_TCK);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6 - startMs;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    int quitAfterMs = -1;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--quit-after-ms" && i + 1 < args.size()) {
            quitAfterMs = args[++i].toInt();
        } else {
            std::fprintf(stderr, "usage: harrow800-floor [--quit-after-ms N]\n");
            return 2;
        }
    }

    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xC0, 0x20, 0x20));
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 2, 28, 28);
    }
    QMenu menu;
    QAction* config = menu.addAction("Configuration");
    config->setEnabled(false);
    menu.addSeparator();
    QObject::connect(menu.addAction("Exit"), &QAction::triggered, &app, &QApplication::quit);

    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setToolTip("harrow800 floor");
    tray.setContextMenu(&menu);
    tray.show();

    QTimer::singleShot(0, &app, [] {
        std::printf("tray-ready %.1f\n", MsSinceProcessStart());
        std::fflush(stdout);
    });
    if (quitAfterMs >= 0)
        QTimer::singleShot(quitAfterMs, Qt::PreciseTimer, &app, &QApplication::quit);
    return app.exec();
}
