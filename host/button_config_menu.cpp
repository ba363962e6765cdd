#include "host/button_config_menu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <string>

#include "core/ui_text.h"
#include "host/host_services.h"

namespace {

QPointer<QMenu> g_menu;
std::function<core::DeviceMenuAnswers()> g_answers;
ButtonAssignmentEditor g_editor;

QString Caption(int row) {
    return QString::fromStdU16String(
        core::EscapeMenuCaption(GetLanguageText(row).toStdU16String()));
}

// Recurses through the tree with empty texts; ApplyButtonMenuCaptions fills them in later.
void AddItems(QMenu* menu, std::span<const core::ButtonMenuItem> items) {
    for (const core::ButtonMenuItem& item : items) {
        QAction* action = nullptr;
        if (!item.children.empty()) {
            QMenu* sub = menu->addMenu(QString());
            sub->setObjectName(QString::fromLatin1(item.name.data(), item.name.size()));
            AddItems(sub, item.children);
            action = sub->menuAction();
        } else {
            // Only leaves carry an action index; the action of a submenu has no data.
            action = menu->addAction(QString());
            action->setData(item.actionIndex);
        }
        // For a submenu this names its action as well as the menu itself. Lookups walk actions, so
        // without it the submenu would get no caption.
        action->setObjectName(QString::fromLatin1(item.name.data(), item.name.size()));
        action->setVisible(item.visible);
    }
}

// Visits a parent before its children, at every depth.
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
    // Has to follow AddItems, since captions are found through the names set there.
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
            // The walk cannot stop early, so the null test is what keeps the first match.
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
        // Items without a device rule keep the visibility the tree gave them when the menu was
        // built.
        if (item != nullptr && item->deviceRule != core::MenuDeviceRule::kNone)
            a->setVisible(core::ButtonMenuItemVisible(*item, device));
    });
}

void SetButtonConfigMenu(QMenu* menu) {
    g_menu = menu;
}

QMenu* GetButtonConfigMenu() {
    return g_menu;
}

void SetDeviceMenuAnswers(std::function<core::DeviceMenuAnswers()> answers) {
    g_answers = std::move(answers);
}

core::DeviceMenuAnswers CurrentDeviceMenuAnswers() {
    return g_answers ? g_answers() : core::DeviceMenuAnswers{};
}

void SetButtonAssignmentEditor(ButtonAssignmentEditor editor) {
    g_editor = std::move(editor);
}

bool EditButtonAssignment(QAction* picked, int button, const core::ButtonAssignment* entry) {
    return g_editor && picked != nullptr && entry != nullptr && g_editor(picked, button, entry);
}
