#pragma once
// The update window: a borderless window that stays hidden until it is asked for.
#include <QWidget>

class TFormUpdate : public QWidget {
public:
    explicit TFormUpdate(QWidget* parent = nullptr) : QWidget(parent, Qt::FramelessWindowHint) {
        setObjectName(QStringLiteral("TFormUpdate"));
        hide();
    }
};
