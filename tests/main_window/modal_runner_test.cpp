// The modal runner's end of the program: nested windows, a Qt dialog inside them; what
// runs after the request, and in which order.
#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "controls/host_controls.h"
#include "controls/modal_runner.h"
#include "host/process_state.h"
#include "platform/ui/event_pump.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/test_app.h"

namespace {

// Ends whatever loop is stuck after a few seconds, so a fault fails here and now.
class Watchdog {
public:
    Watchdog() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            fired = true;
            EndEveryModalLoop(nullptr);
        });
        timer_.start(5000);
    }
    bool fired = false;

private:
    QTimer timer_;
};

TEST(ModalRunner, EndingCancelsEveryLevelAndThenRunsAfterTheirOwnCode) {
    TestApp();
    ScopedProcessState state;
    Watchdog watchdog;
    std::vector<std::string> order;
    QWidget outer, inner;
    QPointer<QEventLoop> outerLoop, innerLoop;
    bool innerAgain = true;

    const bool outerRan = RunModalWindow(&outer, nullptr, outerLoop, [&] {
        QTimer::singleShot(0, [&] {
            const bool innerRan = RunModalWindow(&inner, nullptr, innerLoop, [&] {
                QTimer::singleShot(0, [&] {
                    QDialog dialog;
                    QTimer::singleShot(0, [&] {
                        EXPECT_TRUE(AnyModalOpen());
                        EndEveryModalLoop([&] { order.push_back("then"); });
                        order.push_back("asked");
                    });
                    order.push_back(dialog.exec() == QDialog::Rejected ? "dialog cancelled"
                                                                       : "dialog accepted");
                });
            });
            order.push_back(innerRan ? "inner confirmed" : "inner cancelled");
            EXPECT_FALSE(inner.isVisible());
            // Nothing new opens while the program ends.
            QPointer<QEventLoop> again;
            innerAgain = RunModalWindow(&inner, nullptr, again);
        });
    });
    order.push_back(outerRan ? "outer confirmed" : "outer cancelled");
    // Back in the caller's loop, the request's own work follows.
    QEventLoop caller;
    QTimer::singleShot(200, &caller, &QEventLoop::quit);
    caller.exec();

    EXPECT_FALSE(watchdog.fired);
    EXPECT_FALSE(innerAgain);
    EXPECT_FALSE(AnyModalOpen());
    const std::vector<std::string> expected{"asked", "dialog cancelled", "inner cancelled",
                                            "outer cancelled", "then"};
    EXPECT_EQ(order, expected);
}

// Notes whether a window is blocked by a modal one (Qt tells every window it blocks).
class BlockedNote : public QObject {
public:
    explicit BlockedNote(QWidget* w) { w->installEventFilter(this); }
    bool blocked = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::WindowBlocked)
            blocked = true;
        else if (e->type() == QEvent::WindowUnblocked)
            blocked = false;
        return false;
    }
};

// A window opened over another blocks that one and the windows under it, not the rest of
// the program (the tray icon's window stands for the rest here).
TEST(ModalRunner, AWindowIsModalToTheWindowsUnderIt) {
    TestApp();
    ScopedProcessState state;
    Watchdog watchdog;
    QWidget main, outer, inner, tray;
    main.setObjectName(QStringLiteral("TForm1"));
    main.show();
    tray.show();
    BlockedNote mainNote(&main), outerNote(&outer), trayNote(&tray);
    bool mainBlocked = false, outerBlocked = false, trayBlocked = true;
    QPointer<QEventLoop> outerLoop, innerLoop;
    RunModalWindow(&outer, nullptr, outerLoop, [&] {
        QTimer::singleShot(0, [&] {
            RunModalWindow(&inner, nullptr, innerLoop, [&] {
                QTimer::singleShot(0, [&] {
                    mainBlocked = mainNote.blocked;
                    outerBlocked = outerNote.blocked;
                    trayBlocked = trayNote.blocked;
                    innerLoop->quit();
                });
            });
            outerLoop->quit();
        });
    });
    EXPECT_TRUE(mainBlocked);
    EXPECT_TRUE(outerBlocked) << "the window under the inner one";
    EXPECT_FALSE(trayBlocked) << "a window of its own";
    EXPECT_FALSE(watchdog.fired);
}

TEST(ModalRunner, WithNothingOpenTheEndRunsAtOnce) {
    TestApp();
    ScopedProcessState state;
    bool ran = false;
    EndEveryModalLoop([&] { ran = true; });
    EXPECT_TRUE(ran);
    // The next run of the program's windows is not held up by it.
    QWidget w;
    QPointer<QEventLoop> loop;
    QTimer::singleShot(0, [&] { loop->quit(); });
    EXPECT_TRUE(RunModalWindow(&w, nullptr, loop));
}

// The tray's "Exit" (a desktop's tray menu reaches the program over the session bus while
// a modal box is open): the box ends as cancelled, then the main window's exit runs.
TEST(ModalRunner, TheTraysExitEndsAnOpenBoxAndThenTheProgram) {
    mainwindow::WindowRig rig;
    TForm1& f = rig.Start();
    ASSERT_NE(f.Exit, nullptr);
    Watchdog watchdog;
    bool terminatingWhileBoxRan = true;
    QTimer::singleShot(0, [&] {
        f.Exit->trigger();
        terminatingWhileBoxRan = plat::IsTerminating();
    });
    const int result = ShowMessageBox(QStringLiteral("skin_message.ini"), QStringLiteral("?"),
                                      QString(), QString());
    EXPECT_EQ(result, 2) << "as cancelled";
    EXPECT_FALSE(terminatingWhileBoxRan) << "the exit waits for the box's own code";
    EXPECT_TRUE(plat::WaitUntil([] { return plat::IsTerminating(); }, 2000));
    EXPECT_EQ(f.ClosingForReal, 1);
    EXPECT_FALSE(watchdog.fired);
}

}  // namespace
