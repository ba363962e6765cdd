// Skinned menus opened by pointer clicks: one row height and one font in every level, and
// the menu beside or below the control it was opened from, never over it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <memory>

#include "device/device_base.h"
#include "device/k8_page_table.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/pointer_clicks/pointer.h"

namespace mainwindow {
namespace {

struct MenuLook {
    QRect geometry;
    std::vector<int> rowHeights;  // of the menu's and its first submenu's items
    std::vector<QString> fonts;
};

// The rows of a shown menu: heights and fonts of its items that are not separators.
void AddRows(QMenu* menu, MenuLook& look) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        look.rowHeights.push_back(menu->actionGeometry(a).height());
        look.fonts.push_back(a->font().toString());
    }
}

// Waits for the next menu, opens its first submenu, notes both and closes them.
void NoteNextMenu(MenuLook* look, bool* seen) {
    auto* poll = new QTimer;
    poll->start(30);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, look, seen, ticks] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) {
            // Watchdog: whatever opened instead of the menu is closed.
            if (++*ticks > 150) {
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                poll->deleteLater();
            }
            return;
        }
        poll->deleteLater();
        look->geometry = menu->geometry();
        AddRows(menu, *look);
        for (QAction* a : menu->actions()) {
            if (a->menu() != nullptr && a->isVisible() && a->isEnabled()) {
                MovePointer(menu->mapToGlobal(menu->actionGeometry(a).center()));
                QMenu* sub = a->menu();
                if (WaitFor([sub] { return sub->isVisible(); }, 3000))
                    AddRows(sub, *look);
                break;
            }
        }
        *seen = true;
        menu->close();
    });
}

TEST(MenuClicks, ButtonMenusHaveOneRowHeightAndFontAndLeaveTheirButtonFree) {
    WindowRig rig;
    TForm1& f = rig.Start();
    ASSERT_TRUE(WaitActive(f));
    TClassDevice* d = GetDevice(0);
    f.ShowPage(kK8PageAssignment);
    TSkin* page = d->pages[kK8PageAssignment];
    // Button 1 keeps the only left click, so its menu is refused.
    for (int n = 2; n <= 8; ++n) {
        TSkinButton* button = FindControl(page, QStringLiteral("Btn%1").arg(n));
        ASSERT_NE(button, nullptr);
        MenuLook look;
        bool seen = false;
        NoteNextMenu(&look, &seen);
        const QPoint centre = PagePoint(page, button->Rect);
        ClickAt(centre);
        ASSERT_TRUE(
            WaitFor([&] { return seen && QApplication::activePopupWidget() == nullptr; }, 5000))
            << "button " << n;
        const QRect r =
            button->Rect.Width() > 0
                ? QRect(page->Image->mapToGlobal(QPoint(button->Rect.left, button->Rect.top)),
                        QSize(button->Rect.Width(), button->Rect.Height()))
                : QRect();
        EXPECT_FALSE(look.geometry.intersects(r))
            << "the menu of button " << n << " at " << look.geometry.x() << "," << look.geometry.y()
            << " " << look.geometry.width() << "x" << look.geometry.height() << " covers it at "
            << r.x() << "," << r.y();
        ASSERT_GT(look.rowHeights.size(), 1u);
        for (std::size_t i = 0; i < look.rowHeights.size(); ++i) {
            EXPECT_EQ(look.rowHeights[i], look.rowHeights[0]) << "button " << n << " row " << i;
            EXPECT_EQ(look.fonts[i], look.fonts[0]) << "button " << n << " row " << i;
        }
    }
}

}  // namespace
}  // namespace mainwindow
