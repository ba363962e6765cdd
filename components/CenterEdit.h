#pragma once
// A single-line edit whose text stays centred, used for the number boxes laid over skin
// controls. With the digit filter on, typed characters other than digits and control
// characters are dropped.
#include <QLineEdit>

class TCenterEdit : public QLineEdit {
public:
    explicit TCenterEdit(QWidget* parent = nullptr);

    void SetDigitFilter(bool on) { digitFilter_ = on; }
    bool DigitFilter() const { return digitFilter_; }

    // Whether a typed character passes the digit filter.
    static bool KeepsCharacter(QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool digitFilter_ = false;
};
