/*
 * Key presses and input-method commits go through the same character test while the filter is on,
 * and one failing character drops the whole event.
 */
#include "components/CenterEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

TCenterEdit::TCenterEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
}

bool TCenterEdit::KeepsCharacter(QChar c) {
    // Control characters pass so that Backspace and Enter still reach QLineEdit.
    return (c >= u'0' && c <= u'9') || c.category() == QChar::Other_Control;
}

void TCenterEdit::keyPressEvent(QKeyEvent* event) {
    if (digitFilter_) {
        const QString text = event->text();
        // Keys without text, such as the arrows, skip the loop and work as usual.
        for (QChar c : text) {
            if (!KeepsCharacter(c)) {
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TCenterEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (digitFilter_) {
        for (QChar c : event->commitString()) {
            if (!KeepsCharacter(c)) {
                event->accept();
                return;
            }
        }
    }
    QLineEdit::inputMethodEvent(event);
}
