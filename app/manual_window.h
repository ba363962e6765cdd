#pragma once
// The user manual in a window of our own, for when the desktop has nothing that opens
// the local HTML file (a bare X session, a minimal window manager). Without a window
// manager there is no frame to close it with: Escape and its own close control do.
#include <QWidget>
#include <filesystem>

class QPushButton;
class QTextBrowser;

class TFormManual : public QWidget {
public:
    explicit TFormManual(QWidget* owner);
    // Loads the manual's index page; false (and the window stays empty) when it is missing.
    bool Load(const std::filesystem::path& indexFile);
    QTextBrowser* Browser() const { return browser_; }
    QPushButton* CloseButton() const { return close_; }
    // The close control's caption in the current language.
    void UpdateCaptions();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTextBrowser* browser_ = nullptr;
    QPushButton* close_ = nullptr;
};
