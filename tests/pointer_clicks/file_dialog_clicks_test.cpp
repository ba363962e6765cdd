// The file dialogs of the main window answered as a user answers them, from the X server's
// keyboard and pointer: after the dialog the main window takes the next click at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <filesystem>

#include "device/device_base.h"
#include "device/k8_page_table.h"
#include "dialogs/setting_dialog.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/pointer_clicks/pointer.h"

namespace mainwindow {
namespace {

void Xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), args);
    p.waitForFinished(10000);
}

QFileDialog* OpenFileDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible() && d->isActiveWindow())
            return d;
    }
    return nullptr;
}

// Types the file into the next file dialog once it has the keyboard and picks it with
// Return; a watchdog rejects a dialog that is still open after some seconds.
void AnswerWithKeyboard(const QString& file, bool* answered) {
    auto* poll = new QTimer;
    poll->start(50);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, file, answered, ticks] {
        QFileDialog* dialog = OpenFileDialog();
        if (dialog == nullptr) {
            if (++*ticks > 200)
                poll->deleteLater();
            return;
        }
        poll->deleteLater();
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), file});
        Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        *answered = true;
        QTimer::singleShot(8000, dialog, [dialog] { dialog->reject(); });
    });
}

// A window manager for the test's X server while it lives, when one is installed.
class WindowManager {
public:
    explicit WindowManager(bool wanted) {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (!wanted || openbox.isEmpty())
            return;
        process_.start(openbox, {QStringLiteral("--sm-disable")});
        running_ = process_.waitForStarted(5000);
        // It has taken the screen once it names itself on the root window.
        WaitFor(
            [] {
                return !Output({QStringLiteral("getwindowname"), QStringLiteral("0")}).isEmpty();
            },
            100);
        QThread::msleep(300);
    }
    ~WindowManager() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(3000);
        }
    }
    bool Running() const { return running_; }

private:
    static QString Output(const QStringList& args) {
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), args);
        p.waitForFinished(5000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    QProcess process_;
    bool running_ = false;
};

class FileDialogClicks : public ::testing::TestWithParam<bool> {};

// Import from every page, then one click on each other tab: each click changes the page.
TEST_P(FileDialogClicks, AfterImportEveryTabClickChangesThePage) {
    WindowManager manager(GetParam());
    if (GetParam() && !manager.Running())
        GTEST_SKIP() << "no window manager installed";
    WindowRig rig;
    TForm1& f = rig.Start();
    ASSERT_TRUE(WaitActive(f));
    TClassDevice* d = GetDevice(0);
    const QString file = QString::fromStdString((rig.Root() / "exchange.K8").string());

    bool answered = false;
    AnswerWithKeyboard(file, &answered);
    ClickAt(PagePoint(f.MainSkin, FindControl(f.MainSkin, QStringLiteral("Export"))->HitArea));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(file.toStdString()); }, 5000));
    ASSERT_TRUE(answered);

    for (const int page : {kK8PagePerformance, kK8PageBacklight, kK8PageAssignment, kK8PageDpi}) {
        const auto tab = [&](int i) {
            return PagePoint(f.MainSkin,
                             FindControl(f.MainSkin, QStringLiteral("Page%1").arg(i + 1))->HitArea);
        };
        ClickAt(tab(page));
        ASSERT_TRUE(WaitFor([&] { return d->currentPage == page; })) << "page " << page;
        answered = false;
        const int imports = rig.LoggedCount(QStringLiteral("profile selector"));
        AnswerWithKeyboard(file, &answered);
        ClickAt(PagePoint(f.MainSkin, FindControl(f.MainSkin, QStringLiteral("Import"))->HitArea));
        ASSERT_TRUE(WaitFor(
            [&] {
                return answered && OpenFileDialog() == nullptr &&
                       rig.LoggedCount(QStringLiteral("profile selector")) > imports;
            },
            8000))
            << "import from page " << page;
        int changes = 0;
        int now = page;
        for (int i = 1; i <= 4; ++i) {
            const int next = (page + i) % 4;
            ClickAt(tab(next));
            if (WaitFor([&] { return d->currentPage == next; }))
                ++changes;
            now = d->currentPage;
        }
        EXPECT_EQ(changes, 4) << "tab clicks that changed the page after an import from page "
                              << page << " (now on " << now << ")";
    }
}

// The launch-program dialog's folder button, a program picked in the file dialog, then
// one click on "Ok": the dialog closes with the program.
TEST_P(FileDialogClicks, AfterTheProgramPickerTheLaunchDialogTakesTheNextClick) {
    WindowManager manager(GetParam());
    if (GetParam() && !manager.Running())
        GTEST_SKIP() << "no window manager installed";
    WindowRig rig;
    TForm1& f = rig.Start();
    ASSERT_TRUE(WaitActive(f));
    const QString program = QString::fromStdString((rig.Root() / "game").string());
    {
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    TFormEdit& e = rig.Edit();
    bool picked = false;
    QTimer::singleShot(0, &e, [&] {
        if (!WaitActive(e))
            return;
        bool answered = false;
        AnswerWithKeyboard(program, &answered);
        ClickAt(PagePoint(e.Page(), FindControl(e.Page(), QStringLiteral("browser"))->HitArea));
        picked = WaitFor(
            [&] {
                return answered && OpenFileDialog() == nullptr &&
                       e.TntEditExeName->text() == program;
            },
            8000);
        ClickAt(PagePoint(e.Page(), FindControl(e.Page(), QStringLiteral("Ok"))->HitArea));
    });
    QTimer::singleShot(15000, &e, [&] { e.close(); });  // watchdog: cancels
    const int result = e.ExecuteText(QStringLiteral("skin_lanuch_program.ini"), nullptr, QString(),
                                     QStringLiteral("Launch Program"), QString(), QString());
    EXPECT_TRUE(picked) << "the file dialog did not give the program";
    EXPECT_EQ(result, 1) << "the click on Ok after the file dialog was lost";
    EXPECT_EQ(e.TntEditExeName->text(), program);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, FileDialogClicks, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Openbox" : "NoWindowManager";
                         });

}  // namespace
}  // namespace mainwindow
