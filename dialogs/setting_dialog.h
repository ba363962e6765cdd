#pragma once
// The setting dialogs: a borderless modal window whose face is a skin page, with the
// window's own edits laid over named skin controls. This holds the text-entry dialog
// (launch a program, send a string); it stays hidden until asked for.
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>

class TSkin;
class TSkinButton;
class TSkinSurface;

class TFormEdit : public QWidget {
public:
    explicit TFormEdit(QWidget* parent = nullptr);
    ~TFormEdit() override;

    // The setting dialog window of the program: the last one constructed, or null.
    static TFormEdit* Instance();

    // 1 confirmed, 2 cancelled (also when the page cannot be loaded). The entered text
    // is TntEditExeName's afterwards.
    int ExecuteText(const QString& skinFile, const QString* nameText, const QString& valueText,
                    const QString& title, const QString& hint, const QString& hint1);

    TSkin* Page() const { return page_; }
    bool Running() const { return loop_ != nullptr; }

    TSkinSurface* Image1 = nullptr;
    QLineEdit* TntEditName = nullptr;
    QLineEdit* TntEditExeName = nullptr;
    // The program picker behind "browser": the chosen file's full path, or "" when none.
    // Defaults to the file dialog; tests put their own in place.
    std::function<QString(const QString& start)> BrowseForProgram;

    // Ends a running dialog with this result (as "Ok" or "Cancel" would).
    void Finish(int result);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SkinClick(TSkin* page, TSkinButton* control);
    void FreePage();
    void EditEnter(QLineEdit* edit);
    void EditEscape(QLineEdit* edit);
    void Browse();

    TSkin* page_ = nullptr;
    QPointer<QEventLoop> loop_;
    int result_ = 2;
    // What Enter last stored for each edit (Escape goes back to it).
    QString storedName_;
    QString storedValue_;
};

// Whether the program picker accepts a file: it exists and is an executable, or a
// Windows program (".exe", started through Wine).
bool IsLaunchableProgram(const QString& path);
// The file dialog behind "browser".
QString BrowseForProgramFile(QWidget* parent, const QString& start);
