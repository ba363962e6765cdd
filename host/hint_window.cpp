#include "host/hint_window.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "skin/skin.h"
#include "skin/skin_surface.h"

namespace {
TFormHint* g_instance = nullptr;
}

TFormHint::TFormHint(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("TFormHint"));
    setWindowTitle(QStringLiteral("TFormHint"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    Image1 = new TSkinSurface(this);
    Image1->move(0, 0);
    hide();
    g_instance = this;
}

TFormHint::~TFormHint() {
    FreePage();
    if (g_instance == this)
        g_instance = nullptr;
}

TFormHint* TFormHint::Instance() {
    if (g_instance == nullptr)
        new TFormHint(nullptr);
    return g_instance;
}

void TFormHint::FreePage() {
    if (page_ == nullptr)
        return;
    TSkin* page = page_;
    // Cleared first, so nothing reached during the destruction sees a dying page.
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
        // The window stays open here; quitting the loop is what ends the message.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Keys answer only while a message is running; otherwise they take the normal widget path.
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
