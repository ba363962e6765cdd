/*
 * Builds the button assignment popup from the core item tree and keeps the menu, the source of
 * device answers and the assignment editor that callers register. Items and actions are tied
 * together by object name: captions, visibility and lookup all rely on it. The registered objects
 * live in a slot of the current ProcessState, so a getter sees what a setter stored only while the
 * same state is current. Building applies the captions but not the device rules, which need their
 * own call.
 */
#include "controls/button_config_menu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <string>

#include "core/ui_text.h"
#include "host/host_services.h"
#include "host/process_state.h"

namespace {

// The button menu of the run and the services that answer for it.
struct ButtonMenuState {
    // Becomes null by itself when the menu is deleted, for instance with its owner widget, so the
    // getter never returns a dangling pointer.
    QPointer<QMenu> menu;
    std::function<core::DeviceMenuAnswers()> answers;
    ButtonAssignmentEditor editor;
};
ButtonMenuState& State() {
    return ProcessState::Current().Slot<ButtonMenuState>();
}

QString Caption(int row) {
    return QString::fromStdU16String(
        core::EscapeMenuCaption(GetLanguageText(row).toStdU16String()));
}

void AddItems(QMenu* menu, std::span<const core::ButtonMenuItem> items) {
    for (const core::ButtonMenuItem& item : items) {
        QAction* action = nullptr;
        if (!item.children.empty()) {
            QMenu* sub = menu->addMenu(QString());
            sub->setObjectName(QString::fromLatin1(item.name.data(), item.name.size()));
            AddItems(sub, item.children);
            action = sub->menuAction();
        } else {
            action = menu->addAction(QString());
            // Only leaves carry an action index; an action that opens a submenu has no data.
            action->setData(item.actionIndex);
        }
        action->setObjectName(QString::fromLatin1(item.name.data(), item.name.size()));
        action->setVisible(item.visible);
    }
}

void ForEachAction(QMenu* menu, const std::function<void(QAction*)>& fn) {
    for (QAction* a : menu->actions()) {
        fn(a);
        if (a->menu())
            ForEachAction(a->menu(), fn);
    }
}

}  // namespace

QMenu* BuildButtonConfigMenu(QWidget* owner) {
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("TntPopupMenuButtonConfig"));
    AddItems(menu, core::ButtonConfigMenuTree());
    ApplyButtonMenuCaptions(menu);
    return menu;
}

const core::ButtonMenuItem* ButtonMenuItemOf(const QAction* action) {
    if (action == nullptr)
        return nullptr;
    return core::FindButtonMenuItem(action->objectName().toStdString());
}

QAction* FindButtonMenuAction(QMenu* menu, const char* name) {
    QAction* found = nullptr;
    if (menu != nullptr) {
        ForEachAction(menu, [&](QAction* a) {
            // The walk cannot be stopped early, so the null check keeps the first match, with a
            // parent visited before its children.
            if (found == nullptr && a->objectName() == QLatin1String(name))
                found = a;
        });
    }
    return found;
}

void ApplyButtonMenuCaptions(QMenu* menu) {
    if (menu == nullptr)
        return;
    ForEachAction(menu, [](QAction* a) {
        if (const core::ButtonMenuItem* item = ButtonMenuItemOf(a))
            a->setText(Caption(item->captionRow));
    });
}

void ApplyButtonMenuVisibility(QMenu* menu, const core::DeviceMenuAnswers& device) {
    if (menu == nullptr)
        return;
    ForEachAction(menu, [&](QAction* a) {
        const core::ButtonMenuItem* item = ButtonMenuItemOf(a);
        // Items without a device rule keep the visibility they were built with.
        if (item != nullptr && item->deviceRule != core::MenuDeviceRule::kNone)
            a->setVisible(core::ButtonMenuItemVisible(*item, device));
    });
}

void SetButtonConfigMenu(QMenu* menu) {
    State().menu = menu;
}

QMenu* GetButtonConfigMenu() {
    return State().menu;
}

void SetDeviceMenuAnswers(std::function<core::DeviceMenuAnswers()> answers) {
    State().answers = std::move(answers);
}

core::DeviceMenuAnswers CurrentDeviceMenuAnswers() {
    // The answers are asked for anew at each call; without a source, default-constructed ones are
    // returned.
    return State().answers ? State().answers() : core::DeviceMenuAnswers{};
}

void SetButtonAssignmentEditor(ButtonAssignmentEditor editor) {
    State().editor = std::move(editor);
}

bool EditButtonAssignment(QAction* picked, int button, const core::ButtonAssignment* entry) {
    // Returns false without calling the editor when none is set or either pointer is null.
    return State().editor && picked != nullptr && entry != nullptr &&
           State().editor(picked, button, entry);
}
