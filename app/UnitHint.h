#pragma once
// The message window: a borderless window that stays hidden until it is asked for.
#include <QWidget>

class TFormHint : public QWidget {
public:
    explicit TFormHint(QWidget* parent = nullptr) : QWidget(parent, Qt::FramelessWindowHint) {
        setObjectName(QStringLiteral("TFormHint"));
        hide();
    }
};
