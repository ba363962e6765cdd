// A Qt line edit on the X display: says "READY" once it has the keyboard focus, and on
// Return prints what it holds (as UTF-8 hex, so no terminal encoding gets in the way).
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

int RunLineEditClient(int argc, char** argv) {
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.resize(600, 40);
    edit.show();
    edit.activateWindow();
    edit.setFocus();

    auto print = [&edit] {
        std::printf("TEXT:%s\n", edit.text().toUtf8().toHex().constData());
        std::fflush(stdout);
    };
    QObject::connect(&edit, &QLineEdit::returnPressed, &app, [&] {
        print();
        app.quit();
    });

    bool ready = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!ready && edit.isActiveWindow() && edit.hasFocus()) {
            ready = true;
            std::printf("READY\n");
            std::fflush(stdout);
        } else if (!ready) {
            edit.activateWindow();
        }
    });
    poll.start(50);
    QTimer::singleShot(20000, &app, [&] {
        print();
        app.exit(3);
    });
    return app.exec();
}
