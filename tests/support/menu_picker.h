#pragma once
// Acts on the next popup menu the program shows, as the user does: clicks through the
// submenus to the chosen item, or closes the menu. For tests of code that opens a menu
// and waits in it.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "platform/ui/event_pump.h"

namespace testmenu {

// The menus from root down to the one that holds leaf (empty when leaf is not in it).
inline bool PathTo(QMenu* menu, const QAction* leaf, std::vector<QMenu*>& path) {
    path.push_back(menu);
    for (QAction* a : menu->actions()) {
        if (a == leaf)
            return true;
        if (a->menu() && PathTo(a->menu(), leaf, path))
            return true;
    }
    path.pop_back();
    return false;
}

inline void ClickItem(QMenu* menu, QAction* item) {
    const QPoint at = menu->actionGeometry(item).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
}

// choose gets the shown top menu and returns the item to pick (in it or in one of its
// submenus), or null to close the menu without a pick. Returns at once; the pick
// happens while the menu is shown.
inline void PickFromNextPopup(const std::function<QAction*(QMenu*)>& choose) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, choose] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QAction* leaf = choose(menu);
        std::vector<QMenu*> path;
        if (leaf == nullptr || !PathTo(menu, leaf, path)) {
            menu->close();
            return;
        }
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            QMenu* sub = path[i + 1];
            ClickItem(path[i], sub->menuAction());
            plat::WaitUntil([sub] { return sub->isVisible(); }, 2000);
        }
        ClickItem(path.back(), leaf);
    });
    timer->start();
}

// The item of that object name anywhere in the menu, or null.
inline QAction* FindItem(QMenu* menu, const QString& name) {
    for (QAction* a : menu->actions()) {
        if (a->objectName() == name)
            return a;
        if (a->menu()) {
            if (QAction* found = FindItem(a->menu(), name))
                return found;
        }
    }
    return nullptr;
}

}  // namespace testmenu
