#pragma once
// The skinned look of every popup menu of the program: frame, background (a colour, a
// stretched picture, or a frosted copy of what lies behind), item texts in state
// colours, separators, check marks, submenu arrows and the highlight bar. Every popup
// is tracked through TrackPopupMenu, so the tracking callback and the minimum width
// apply to all of them.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

#include "skin/skin_types.h"

class QAction;
class QFont;
class QMenu;

struct MenuSkinStyle {
    TColorRef FrameColor = 0x808080;
    TColorRef BackColor = 0x323232;
    TColorRef ItemTextColor = 0xC0C0C0;
    QString CheckBitmapFile;
    int BackOpacity = 100;  // percent
    QString BackBitmapFile;
    QString HighlightBitmapFile;
    int HighlightOpacity = 100;  // percent; 0 draws no highlight
    TColorRef DisabledTextColor = 0x808080;
    TColorRef DefaultTextColor = 0xFFFFFF;
    TColorRef HighlightTextColor = 0x0000FF;
    TColorRef HighlightBorderColor = 0x808080;
    TColorRef HighlightFillColor = 0x646464;
};

// Sets the style and (re)loads its pictures; menus skinned from now on use it.
bool InstallMenuSkin(const MenuSkinStyle& style);
void RemoveMenuSkin();
bool IsMenuSkinInstalled();
const MenuSkinStyle& CurrentMenuSkin();

// Called with 1 before and 0 after each tracked menu.
void SetMenuTrackingCallback(std::function<void(int)> callback);
// May change the font of an item before it is measured and drawn (null: none).
void SetMenuItemFontCallback(std::function<void(QAction* item, QFont& font)> callback);
// The next tracked menu is at least as wide as a control of this width.
void SetMenuMinWidth(int controlWidth);

// Gives a menu and its submenus the skinned look (nothing while no skin is installed).
void SkinMenu(QMenu* menu);
// Items of this menu (not its submenus) at least minItemWidth wide and, when itemHeight
// is above 0, exactly that high; 0, 0 gives the plain measure back.
void SetMenuItemMetrics(QMenu* menu, int minItemWidth, int itemHeight);
// Lays a menu's items out again after a change of their texts' measure.
void RemeasureMenu(QMenu* menu);
// Shows a menu modally at a global point and returns the picked item (null: none). With
// an avoid rectangle (the control the menu belongs to) the menu opens at the point when it
// fits on the screen there, else above the rectangle, else beside it, never over it while
// there is room.
QAction* TrackPopupMenu(QMenu* menu, const QPoint& at, const QRect& avoid = QRect());

// The pixel steps of the background, for tests: a box blur of radius 5 and the mix of
// two pictures by alpha (0..256, 256 the picture alone).
QImage BoxBlur(const QImage& image, int radius);
QImage MixPictures(const QImage& picture, const QImage& below, int alpha);
// Loads a menu picture (".jpg"/".jpeg" as JPEG, anything else as a bitmap) in 24 bits;
// null when missing or empty.
QImage LoadMenuPicture(const QString& path);
