#include "controls/dialog_owner.h"

#include "host/process_state.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <vector>

namespace {

// The windows that were active when the open dialogs opened, innermost last.
struct DialogOwners {
    std::vector<QPointer<QWidget>> owners;
};
std::vector<QPointer<QWidget>>& Owners() {
    return ProcessState::Current().Slot<DialogOwners>().owners;
}

}  // namespace

void DialogOwnerBracket(bool open) {
    auto& owners = Owners();
    if (open) {
        owners.emplace_back(QApplication::activeWindow());
        return;
    }
    if (owners.empty())
        return;
    const QPointer<QWidget> owner = owners.back();
    owners.pop_back();
    if (!owner || !owner->isVisible() || owner->isMinimized())
        return;
    owner->activateWindow();
    if (QWindow* handle = owner->windowHandle())
        handle->requestActivate();
}

void MakeTransientForMainWindow(QWidget* dialog, QWidget* mainWindow) {
    MakeTransientFor(dialog, mainWindow);
}

void MakeTransientFor(QWidget* dialog, QWidget* owner) {
    if (dialog == nullptr || owner == nullptr || dialog == owner)
        return;
    dialog->winId();
    owner->winId();
    if (dialog->windowHandle() != nullptr)
        dialog->windowHandle()->setTransientParent(owner->windowHandle());
}

QWidget* MainWindowWidget() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("TForm1"))
            return w;
    }
    return nullptr;
}
