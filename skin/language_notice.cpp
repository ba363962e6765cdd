/*
 * Sends a language change through the widgets as a synchronous event and stores the writers that
 * pages answer it with. The window list is taken before the first send, each window's widget list
 * just before its own turn, so a top-level window created by an answer gets no notice of its own
 * in that round.
 */
#include "skin/language_notice.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "skin/skin.h"

namespace {

// The widget and everything inside it, parents before children. Answers may make or
// free widgets, so each is looked at only if it still exists.
void SendToTree(QWidget* root) {
    std::vector<QPointer<QWidget>> widgets{root};
    for (QWidget* w : root->findChildren<QWidget*>())
        widgets.emplace_back(w);
    for (const QPointer<QWidget>& w : widgets) {
        if (w.isNull())
            continue;
        QEvent notice(LanguageChangeNotice());
        QCoreApplication::sendEvent(w.data(), &notice);
    }
}

}  // namespace

QEvent::Type LanguageChangeNotice() {
    // Static because registerEventType gives a new number on each call; senders and receivers must
    // compare the same one.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void AnnounceLanguageChange(QWidget* first) {
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Skipped here because its tree is served first, below.
        if (w != first)
            windows.emplace_back(w);
    }
    if (first != nullptr)
        SendToTree(first);
    for (const QPointer<QWidget>& w : windows) {
        if (!w.isNull())
            SendToTree(w.data());
    }
}

void SetPageTexts(TSkin* page, std::function<void(TSkin*)> write, bool writeNow) {
    if (page == nullptr)
        return;
    page->WriteTexts = std::move(write);
    // An empty writer just clears the stored one.
    if (writeNow && page->WriteTexts) {
        page->WriteTexts(page);
        Flush(page, false);
    }
}
