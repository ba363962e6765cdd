/*
 * Creates the widget application once, choosing the platform first because Qt reads it during
 * construction.
 */
#pragma once
#include <QApplication>

#include "tests/support/test_core_app.h"

inline QApplication* TestApp() {
    static QApplication* app = [] {
        testsupport::DefaultToOffscreen();
        return new QApplication(testsupport::Args().argc, testsupport::Args().argv);
    }();
    return app;
}
