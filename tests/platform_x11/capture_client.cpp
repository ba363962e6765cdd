// A Qt window on the X display whose keys go to the key capture: says "READY" once it is
// active with the capture on, prints "KEY:scan,flags" for each key it swallows, and
// "TEXT:" with what its line edit got when told to stop (F12 is let through for that).
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

#include "platform/widgets/keyboard_capture.h"

int RunCaptureClient(int argc, char** argv) {
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.resize(300, 40);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    plat::KeyboardCapture capture([&](const plat::HookKeyEvent& e) {
        if (e.scanCode == 0x58) {  // F12 ends the run
            if (e.flags & plat::kHookKeyUp) {
                std::printf("TEXT:%s\n", edit.text().toUtf8().toHex().constData());
                std::fflush(stdout);
                app.quit();
            }
            return false;
        }
        std::printf("KEY:%u,%u\n", e.scanCode, e.flags);
        std::fflush(stdout);
        return true;
    });
    bool ready = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!ready && edit.isActiveWindow()) {
            ready = true;
            capture.Start();
            std::printf("READY\n");
            std::fflush(stdout);
        } else if (!ready) {
            edit.activateWindow();
        }
    });
    poll.start(50);
    QTimer::singleShot(20000, &app, [&] { app.exit(3); });
    return app.exec();
}
