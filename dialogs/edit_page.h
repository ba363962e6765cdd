#pragma once
// What a setting dialog's page does with the window's two edits: Enter stores, Escape
// drops, a key may confirm or cancel the dialog, and a press elsewhere in the window
// stores (left) or drops (right) what was typed.
#include <Qt>

class QLineEdit;
class QWidget;

class EditPage {
public:
    enum class KeyAction { None, Handled, Confirm, Cancel };

    virtual ~EditPage() = default;
    virtual void Enter(QLineEdit* edit) = 0;
    virtual void Escape(QLineEdit* edit) = 0;
    virtual KeyAction Key(QLineEdit* edit, int key) = 0;
    virtual void Press(QWidget* target, Qt::MouseButton button) = 0;
};
