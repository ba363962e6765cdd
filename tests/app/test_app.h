#pragma once
// One QApplication for the whole test program, created on first use.
#include <QApplication>

inline QApplication* TestApp() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}
