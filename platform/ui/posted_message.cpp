/*
 * Wraps a message in a custom Qt event, queues it for the receiver and unpacks it again in the
 * receiver's event().
 */
#include "platform/ui/posted_message.h"

#include <QCoreApplication>

namespace plat {

namespace {
// The registered number marks these events, which is what makes the static_cast in event() valid.
const QEvent::Type kPostedMessageType = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(uint32_t m, uintptr_t w, intptr_t l)
        : QEvent(kPostedMessageType), message(m), wParam(w), lParam(l) {}
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};
}  // namespace

bool MessageReceiver::event(QEvent* e) {
    if (e->type() == kPostedMessageType) {
        auto* m = static_cast<PostedMessageEvent*>(e);
        WndProc(m->message, m->wParam, m->lParam);
        // The event counts as handled whatever WndProc returns.
        return true;
    }
    return QObject::event(e);
}

void PostMessage(MessageReceiver* receiver, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (receiver == nullptr)
        return;
    // The event must come from the heap, because Qt's queue takes ownership and deletes it after
    // delivery.
    QCoreApplication::postEvent(receiver, new PostedMessageEvent(message, wParam, lParam));
}

}  // namespace plat
