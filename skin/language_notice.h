#pragma once
// The one notice of a language change. Every widget of the program receives a
// LanguageChangeNotice event (the main window and what it holds first, then the other
// windows), so no list of windows to update is kept anywhere. A skinned surface answers
// it by running its page's texts writer (SetPageTexts) and drawing the result; a window
// with texts outside its pages answers it in its own event().
#include <QEvent>
#include <functional>

class QWidget;
class TSkin;

QEvent::Type LanguageChangeNotice();

// Sends the notice to first (and every widget inside it), then to every other window.
void AnnounceLanguageChange(QWidget* first);

// How the page writes its texts in the current language; run now when writeNow, and
// again at every language change. The writer goes with the page.
void SetPageTexts(TSkin* page, std::function<void(TSkin*)> write, bool writeNow = true);
