#pragma once
// The setting dialogs: a borderless window that stays hidden until it is asked for.
#include <QWidget>

class TFormEdit : public QWidget {
public:
    explicit TFormEdit(QWidget* parent = nullptr) : QWidget(parent, Qt::FramelessWindowHint) {
        setObjectName(QStringLiteral("TFormEdit"));
        hide();
    }
};
