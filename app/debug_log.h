#pragma once
// The debug log window: receives the program's log lines and is never shown.
#include <QColor>
#include <QWidget>

#include "host/host_services.h"

class QPlainTextEdit;
class QPushButton;

class TFormDebugInfo : public QWidget, public DebugLogSink {
public:
    explicit TFormDebugInfo(QWidget* parent = nullptr);
    ~TFormDebugInfo() override;

    // Appends the line in the colour and scrolls to the bottom.
    void AppendLine(const QString& line, const QColor& color) override;
    QString Text() const;
    void Clear();

private:
    QPlainTextEdit* RichEdit1 = nullptr;
    QPushButton* ButtonClear = nullptr;
};
