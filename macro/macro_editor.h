#pragma once
// The macro editor: a borderless window that stays hidden until it is asked for.
#include <QWidget>

class TFormSetup : public QWidget {
public:
    explicit TFormSetup(QWidget* parent = nullptr) : QWidget(parent, Qt::FramelessWindowHint) {
        setObjectName(QStringLiteral("TFormSetup"));
        hide();
    }
};
