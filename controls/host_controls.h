#pragma once
// Auxiliary controls that device pages borrow from the main window (popup menus,
// number edits, timers, colour pickers) and the services that lay host widgets over
// skin controls and open menus at them. Objects are owned by the form given, or by the
// main window when none is given; each kind is limited to 256 objects in a process
// state, and what the owners leave is freed with it.
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <array>
#include <functional>

#include "skin/skin_types.h"

class QAction;
class QFont;
class QMenu;
class QTimer;
class QWidget;
class TSkin;
class TSkinButton;

#include "components/CenterEdit.h"
#include "platform/widgets/color_field.h"
#include "platform/widgets/hue_bar.h"

inline constexpr int kAuxiliaryTableSize = 256;

using NumberEditCallback = std::function<void(TCenterEdit* edit)>;
using TimerCallback = std::function<void(QTimer* timer)>;
using ColorChangeCallback = std::function<void(TColorRef color)>;
using MenuPickCallback = std::function<void(QAction* item, int tag)>;

// A colour panel, its hue bar and the red, green and blue number edits.
// The widgets belong to the owner form; the pointers clear when it frees them.
struct TColorPicker {
    QPointer<plat::ColorField> Panel;
    QPointer<plat::HueBar> TrackBar;
    std::array<QPointer<TCenterEdit>, 3> Edits{};
    ColorChangeCallback OnColorChange;
    NumberEditCallback OnEditChange;
    // Set while the clamp rewrites an edit, so that its own change is not handled again.
    bool Clamping = false;
};

bool CreatePopupMenu(QMenu*& slot, QWidget* owner);
bool CreateNumberEdit(TCenterEdit*& slot, bool readOnly, int maxLength, QWidget* owner,
                      const NumberEditCallback& onChange);
bool CreateTimer(QTimer*& slot, int interval, bool enabled, QWidget* owner,
                 const TimerCallback& onTimer);
bool CreateColorPicker(TColorPicker*& slot, ColorChangeCallback onColorChange,
                       NumberEditCallback onEditChange, QWidget* owner);

// Objects of each kind created so far (they count against the 256 of the run).
int PopupMenuCount();
int NumberEditCount();
int TimerCount();
int ColorPickerCount();
// Frees every auxiliary object and empties the tables (main window destruction, tests).
void FreeAuxiliaryObjects();

// The clamp of the colour edits: not a number or negative gives "0", 256 or more "255";
// other texts are kept as they are.
QString ClampColorEditText(const QString& text);

void AddMenuItem(QMenu* menu, const QString& caption, int tag);
// The tag given to AddMenuItem (0 for items without one).
int MenuItemTag(const QAction* item);

void PopupMenuAtControl(QMenu* menu, TSkin* skin, TSkinButton* control, bool rightSide);
void PopupMenuWithCallback(QMenu* menu, TSkin* skin, TSkinButton* control,
                           const MenuPickCallback& onPick, bool rightSide);
// A menu that belongs to no skin control (a list's context menu) at a global point, in
// the same rows and font as the menus at controls; the picked item or null.
QAction* PopupMenuAtPoint(QMenu* menu, const QPoint& at);
// Where PopupMenuAtControl opens the menu, in global coordinates.
QPoint PopupMenuPosition(TSkin* skin, TSkinButton* control, bool rightSide);

// The language menu: its items get their own language's font when it is shown.
void SetLanguageMenu(QMenu* menu, std::function<void(QAction* item, QFont& font)> itemFont);

// The main font and the skinned menu look (menu_skin.h), items at least minItemWidth wide.
void ApplyMenuStyle(QMenu* menu, int minItemWidth);

void HideChildControls(QWidget* owner);
bool PlaceControlOnSkin(TSkin* skin, const QString& name, QWidget* control, TColorRef color,
                        TColorRef fontColor, bool focus);
bool PlaceControlOnSkinAtPixel(TSkin* skin, const QString& name, QWidget* control, int x, int y,
                               bool focus);
// rect is in the coordinates of the control's parent.
void PlaceControl(const QRect& rect, QWidget* control, bool focus, TColorRef fontColor,
                  TColorRef color);

// The message window (TFormHint): 1 when "Ok" closed it, 2 for "Cancel", "Exit" or a
// skin that cannot be loaded.
int ShowMessageBox(const QString& skinFile, const QString& message, const QString& title,
                   const QString& extra);

// The colour dialog of the device pages: true only when it was confirmed and the colour
// (or the extra byte) changed; then both are written back. Until the colour dialog
// registers itself, nothing is chosen.
using ColorChooser = std::function<bool(int* rgb, int mode, unsigned char* extra)>;
void SetColorChooser(ColorChooser chooser);
bool ChooseColor(int* rgb, int mode, unsigned char* extra);
