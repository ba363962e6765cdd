#include "controls/modal_runner.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "controls/dialog_owner.h"
#include "host/host_services.h"
#include "host/process_state.h"
#include "platform/ui/event_pump.h"
#include "skin/skin.h"

namespace {

constexpr TColorRef kMaskKey = 0xFFFFFF;
// How often an ending exit looks again whether every modal window has gone.
constexpr int kRecheckMs = 10;
// A window that will not go (a modal one not of ours) holds the exit up no longer than
// this: the exit then ends every loop itself.
constexpr uint32_t kGiveUpMs = 500;
// More nested popup menus than any menu of ours has.
constexpr int kMaxPopupDepth = 16;

struct OpenLoop {
    QEventLoop* loop = nullptr;
    QPointer<QWidget> window;
};

struct ModalLoops {
    std::vector<OpenLoop> open;  // innermost last
    bool ending = false;
    uint32_t endingSince = 0;
    std::function<void()> then;
    std::unique_ptr<QTimer> recheck;
};

ModalLoops& Loops() {
    return ProcessState::Current().Slot<ModalLoops>();
}

void CloseEveryModal(ModalLoops& loops) {
    // Hidden at once, not when their loops return: code that runs on in them (after a
    // file dialog, say) then has no window to bring back or wait for.
    for (const OpenLoop& open : loops.open) {
        open.loop->quit();
        if (open.window)
            open.window->hide();
    }
    for (int i = 0; i < kMaxPopupDepth; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr)
            break;
        popup->close();
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog != nullptr && dialog->isVisible())
            dialog->reject();
    }
}

void RunThen(ModalLoops& loops) {
    if (loops.recheck)
        loops.recheck->stop();
    loops.ending = false;
    std::function<void()> then = std::move(loops.then);
    loops.then = nullptr;
    if (then)
        then();
}

}  // namespace

void PlaceModalPage(TSkin* page, const QRect& area) {
    QRect r = area;
    if (r.width() <= 0 || r.height() <= 0)
        r = GetMainFormRect();
    if (r.isEmpty()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            r = screen->geometry();
    }
    PlaceWindow(page, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), true,
                kMaskKey);
}

bool RunModalWindow(QWidget* window, TSkin* page, QPointer<QEventLoop>& loop,
                    const std::function<void()>& shown) {
    if (window == nullptr || Loops().ending || plat::IsTerminating())
        return false;
    if (page != nullptr) {
        Repaint(page, QString(), true);
        Flush(page, true);
    }
    // Modal to the window it opens over (the innermost open one, else the main window)
    // and to that one's owners, not to the whole program: the tray icon's own window
    // stays reachable, and its "Exit" with it.
    QWidget* owner = Loops().open.empty() ? MainWindowWidget() : Loops().open.back().window.data();
    if (owner != nullptr && owner != window && owner->isWindow()) {
        MakeTransientFor(window, owner);
        window->setWindowModality(Qt::WindowModal);
    } else {
        window->setWindowModality(Qt::ApplicationModal);
    }
    window->show();
    window->raise();
    window->activateWindow();
    if (shown)
        shown();
    const QPointer<QWidget> guard(window);
    QEventLoop local;
    loop = &local;
    Loops().open.push_back({&local, window});
    local.exec();
    auto& open = Loops().open;
    open.erase(std::remove_if(open.begin(), open.end(),
                              [&](const OpenLoop& o) { return o.loop == &local; }),
               open.end());
    // The window (and the loop pointer it keeps) may have gone while the loop ran.
    if (!guard.isNull()) {
        loop = nullptr;
        window->hide();
    }
    return !Loops().ending && !plat::IsTerminating();
}

void EndEveryModalLoop(std::function<void()> then) {
    ModalLoops& loops = Loops();
    loops.ending = true;
    loops.endingSince = plat::TickCount();
    loops.then = std::move(then);
    CloseEveryModal(loops);
    if (!AnyModalOpen()) {
        RunThen(loops);
        return;
    }
    if (!loops.recheck) {
        loops.recheck = std::make_unique<QTimer>();
        loops.recheck->setInterval(kRecheckMs);
        QObject::connect(loops.recheck.get(), &QTimer::timeout, [] {
            ModalLoops& l = Loops();
            CloseEveryModal(l);
            if (!AnyModalOpen()) {
                RunThen(l);
            } else if (plat::TickCount() - l.endingSince >= kGiveUpMs) {
                DebugLog(
                    QStringLiteral("[Modal] a modal window did not go; the program ends anyway"));
                RunThen(l);
            }
        });
    }
    loops.recheck->start();
}

bool AnyModalOpen() {
    return !Loops().open.empty() || QApplication::activeModalWidget() != nullptr ||
           QApplication::activePopupWidget() != nullptr;
}
