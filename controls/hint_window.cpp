#include "controls/hint_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>

#include "host/process_state.h"
#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace {
struct MessageWindowState {
    QPointer<TFormHint> current;  // the last one constructed
    QPointer<TFormHint> made;     // made by Instance(): the state's own
    MessageWindowState() = default;
    MessageWindowState(const MessageWindowState&) = delete;
    MessageWindowState& operator=(const MessageWindowState&) = delete;
    ~MessageWindowState() {
        if (QCoreApplication::instance() != nullptr)
            delete made.data();
    }
};
}  // namespace

TFormHint::TFormHint(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("TFormHint"));
    setWindowTitle(QStringLiteral("TFormHint"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    Image1 = new TSkinSurface(this);
    Image1->move(0, 0);
    hide();
    ProcessState::Current().Slot<MessageWindowState>().current = this;
}

TFormHint::~TFormHint() {
    FreePage();
    auto* state = ProcessState::Current().Peek<MessageWindowState>();
    if (state != nullptr && state->current == this)
        state->current = nullptr;
}

TFormHint* TFormHint::Instance() {
    auto& state = ProcessState::Current().Slot<MessageWindowState>();
    if (state.current.isNull())
        state.made = new TFormHint(nullptr);
    return state.current;
}

void TFormHint::FreePage() {
    if (page_ == nullptr)
        return;
    TSkin* page = page_;
    page_ = nullptr;
    DestroySkinPage(page);
}

void TFormHint::SkinClick(TSkin*, TSkinButton* control) {
    if (control == nullptr)
        return;
    if (control->Name == QLatin1String("Ok")) {
        Finish(1);
    } else if (control->Name == QLatin1String("Cancel") || control->Name == QLatin1String("Exit")) {
        Finish(2);
    }
}

void TFormHint::Finish(int result) {
    result_ = result;
    if (loop_)
        loop_->quit();
}

void TFormHint::closeEvent(QCloseEvent* event) {
    // Closing the window by the desktop counts as "Cancel".
    if (loop_) {
        Finish(2);
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TFormHint::keyPressEvent(QKeyEvent* event) {
    if (loop_ && event->key() == Qt::Key_Escape) {
        Finish(2);
        return;
    }
    if (loop_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Finish(1);
        return;
    }
    QWidget::keyPressEvent(event);
}
