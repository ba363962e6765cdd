#pragma once
// Posted window messages: (message, wParam, lParam) delivered later, through the event
// loop, to a receiver's message procedure. Events for a receiver that is gone are dropped.
#include <QEvent>
#include <QObject>
#include <cstdint>

namespace plat {

class MessageReceiver : public QObject {
public:
    using QObject::QObject;
    // Called on the UI thread for every posted message; returns whether it was handled.
    virtual bool WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

protected:
    bool event(QEvent* e) override;
};

// Never blocks the sender; the receiver handles the message from its event loop.
void PostMessage(MessageReceiver* receiver, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace plat
