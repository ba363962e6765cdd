#pragma once
// The text-entry page (launch a program, type a string): a title and two hints, and the
// text in "Gaming path to executeable" (a name in "Profile name" when one is given).
// Enter stores and confirms; the first Escape drops what was typed, the next cancels.
#include <QString>

#include "dialogs/edit_page.h"

class TSkin;

class TextEntryPage : public EditPage {
public:
    TextEntryPage(TSkin* page, QLineEdit* name, QLineEdit* value);

    // Captions and the edits over their places; true when the page has a place for the
    // value.
    bool Setup(const QString* nameText, const QString& valueText, const QString& title,
               const QString& hint, const QString& hint1);

    void Enter(QLineEdit* edit) override;
    void Escape(QLineEdit* edit) override;
    KeyAction Key(QLineEdit* edit, int key) override;
    void Press(QWidget* target, Qt::MouseButton button) override;

private:
    const QString& Stored(const QLineEdit* edit) const;

    TSkin* page_;
    QLineEdit* name_;
    QLineEdit* value_;
    // What Enter last stored for each edit (Escape goes back to it).
    QString storedName_;
    QString storedValue_;
};
