#pragma once
// TntPopupMenuButtonConfig: the button-assignment menu built once from the menu tree,
// each leaf carrying its catalogue entry in its tag, shown and hidden by the current
// device at every popup.
#include <functional>

#include "core/button_menu.h"

class QAction;
class QMenu;
class QWidget;

// Builds the menu (captions in the current language).
QMenu* BuildButtonConfigMenu(QWidget* owner);
// Captions of every item from its language row (after a language switch).
void ApplyButtonMenuCaptions(QMenu* menu);
void ApplyButtonMenuVisibility(QMenu* menu, const core::DeviceMenuAnswers& device);
// The tree item an action of the menu stands for, or null.
const core::ButtonMenuItem* ButtonMenuItemOf(const QAction* action);
// The action of that component name in the menu, or null.
QAction* FindButtonMenuAction(QMenu* menu, const char* name);

// The menu the main window owns (GetButtonConfigMenu), and the current device's answers
// that PopupMenuWithCallback applies to it at every show.
void SetButtonConfigMenu(QMenu* menu);
QMenu* GetButtonConfigMenu();
// EditButtonAssignment: what a pick does to the button (dialogs included); true when
// the button's record changed. The main window registers the editor; without one
// nothing is edited.
using ButtonAssignmentEditor =
    std::function<bool(QAction* picked, int button, const core::ButtonAssignment* entry)>;
void SetButtonAssignmentEditor(ButtonAssignmentEditor editor);
bool EditButtonAssignment(QAction* picked, int button, const core::ButtonAssignment* entry);

void SetDeviceMenuAnswers(std::function<core::DeviceMenuAnswers()> answers);
core::DeviceMenuAnswers CurrentDeviceMenuAnswers();
