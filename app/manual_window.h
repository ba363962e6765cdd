#pragma once
// The user manual in a window of our own, for when the desktop has nothing that opens
// the local HTML file (a bare X session, a minimal window manager).
#include <QWidget>
#include <filesystem>

class QTextBrowser;

class TFormManual : public QWidget {
public:
    explicit TFormManual(QWidget* owner);
    // Loads the manual's index page; false (and the window stays empty) when it is missing.
    bool Load(const std::filesystem::path& indexFile);
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_ = nullptr;
};
