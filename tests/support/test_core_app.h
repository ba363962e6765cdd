#pragma once
// The one Qt application object of a test program, created on first use. Tests that need
// no widgets take the core application; window tests take TestApp() (test_app.h).
#include <QCoreApplication>

namespace testsupport {

struct AppArgs {
    int argc = 1;
    char name[6] = "tests";
    char* argv[2] = {name, nullptr};
};

// Outlives the application, which keeps references to both.
inline AppArgs& Args() {
    static AppArgs args;
    return args;
}

// A run started by hand draws offscreen like one started by CTest.
inline void DefaultToOffscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace testsupport

// A program whose window tests made their QApplication first keeps using it.
inline QCoreApplication* TestCoreApp() {
    if (QCoreApplication* existing = QCoreApplication::instance())
        return existing;
    static QCoreApplication* app =
        new QCoreApplication(testsupport::Args().argc, testsupport::Args().argv);
    return app;
}
