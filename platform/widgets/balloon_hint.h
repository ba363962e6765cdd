#pragma once
// A small frameless balloon with a tail, anchored to a screen point: the hint of skin
// controls. One balloon is shared by every skin page (the main window owns it).
#include <QString>
#include <QWidget>

namespace plat {

class BalloonHint : public QWidget {
public:
    explicit BalloonHint(QWidget* parent = nullptr);

    // Shows text as the title line with its tail on anchor (screen coordinates); the
    // balloon opens to the right, below the anchor when downwards, else above it. It stays
    // until cancelled.
    void ShowAt(const QPoint& anchor, const QString& text, bool downwards);
    void Cancel();
    bool IsShowing() const { return isVisible(); }
    QString Text() const { return text_; }
    QPoint Anchor() const { return anchor_; }
    bool OpensDownwards() const { return downwards_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QPoint anchor_;
    bool downwards_ = false;
};

}  // namespace plat
