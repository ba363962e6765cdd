#pragma once
// The message window: a borderless modal window whose face is a skin page loaded from
// the file the caller names. It stays hidden until ShowMessageBox asks for it.
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

class TSkin;
class TSkinButton;
class TSkinSurface;

class TFormHint : public QWidget {
public:
    explicit TFormHint(QWidget* parent = nullptr);
    ~TFormHint() override;

    // The message window of the process state: the last one constructed, or a new one
    // made on first use when none exists (that one ends with the state).
    static TFormHint* Instance();

    // Shows the message modally and returns 1 for "Ok", 2 for "Cancel"/"Exit" or when the
    // skin file cannot be loaded.
    int ShowMessageBox(const QString& skinFile, const QString& message, const QString& title,
                       const QString& extra);

    // The page while a message is shown, else null.
    TSkin* Page() const { return page_; }
    TSkinSurface* Image1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SkinClick(TSkin* page, TSkinButton* control);
    void Finish(int result);
    void FreePage();

    TSkin* page_ = nullptr;
    QPointer<QEventLoop> loop_;
    int result_ = 2;
};
