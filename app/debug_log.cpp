/*
 * Collects log lines in the text box of a hidden window. The constructor registers the window as
 * the log sink once the text box exists, because AppendLine writes to it, and the destructor
 * withdraws it again.
 */
#include "app/debug_log.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// The program runs for days; old lines go so the log cannot grow without bound.
constexpr int kMaxLines = 5000;
}  // namespace

TFormDebugInfo::TFormDebugInfo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFormDebugInfo"));
    auto* layout = new QVBoxLayout(this);
    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setReadOnly(true);
    RichEdit1->setMaximumBlockCount(kMaxLines);
    ButtonClear = new QPushButton(QStringLiteral("Clear"), this);
    layout->addWidget(RichEdit1);
    layout->addWidget(ButtonClear);
    connect(ButtonClear, &QPushButton::clicked, this, [this] { Clear(); });
    hide();
    SetDebugLogSink(this);
}

TFormDebugInfo::~TFormDebugInfo() {
    SetDebugLogSink(nullptr);
}

void TFormDebugInfo::AppendLine(const QString& line, const QColor& color) {
    // The line is inserted as HTML, so without escaping "<init>" would be taken for a tag. Both
    // values go into one arg call, which keeps a "%1" inside the line from being replaced.
    RichEdit1->appendHtml(QStringLiteral("<span style=\"color:%1; white-space:pre\">%2</span>")
                              .arg(color.name(), line.toHtmlEscaped()));
    RichEdit1->verticalScrollBar()->setValue(RichEdit1->verticalScrollBar()->maximum());
}

QString TFormDebugInfo::Text() const {
    return RichEdit1->toPlainText();
}

void TFormDebugInfo::Clear() {
    RichEdit1->clear();
}
