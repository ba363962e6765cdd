#include "app/manual_window.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "core/language_rows.h"
#include "host/host_services.h"
#include "platform/widgets/dark_palette.h"
#include "skin/language_notice.h"

namespace {
constexpr int kMarginPx = 8;

// Qt's rich text knows neither rem units nor the manual's layout elements: the manual's
// own style sheet leaves headings without room, so the viewer gives them theirs in pixels.
const char* const kViewerStyle =
    "a { color: #ff6b6f; }"
    "h1, h2, h3 { color: #ffffff; }"
    "h1 { margin-top: 4px; margin-bottom: 14px; }"
    "h2 { margin-top: 28px; margin-bottom: 10px; }"
    "h3 { margin-top: 18px; margin-bottom: 8px; }"
    "p.toc-title { margin-top: 14px; margin-bottom: 4px; }";
}  // namespace

TFormManual::TFormManual(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("TFormManual"));
    plat::ApplyDarkSkinPalette(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMarginPx, kMarginPx, kMarginPx, kMarginPx);
    layout->setSpacing(kMarginPx);
    browser_ = new QTextBrowser(this);
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->setOpenLinks(true);
    // Pages of the manual open here; addresses on the web go to whatever the desktop has.
    browser_->setOpenExternalLinks(true);
    layout->addWidget(browser_);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("Close"));
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    bar->addWidget(close_);
    layout->addLayout(bar);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    UpdateCaptions();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize avail = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    resize(std::min(860, avail.width() - 40), std::min(720, avail.height() - 40));
}

bool TFormManual::event(QEvent* event) {
    if (event->type() != LanguageChangeNotice())
        return QWidget::event(event);
    UpdateCaptions();
    return true;
}

void TFormManual::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const QRect c = close_->geometry();
    DebugLog(QStringLiteral("[Manual] shown at %1,%2, close at %3,%4 %5x%6")
                 .arg(x())
                 .arg(y())
                 .arg(c.x())
                 .arg(c.y())
                 .arg(c.width())
                 .arg(c.height()));
}

void TFormManual::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Without a window manager nothing is active once a window goes, and the main
    // window's skin would lose the next click.
    if (QWidget* owner = parentWidget(); owner != nullptr && owner->isVisible())
        owner->activateWindow();
}

void TFormManual::UpdateCaptions() {
    close_->setText(GetLanguageText(core::kRowClose));
    close_->setMinimumWidth(close_->fontMetrics().horizontalAdvance(close_->text()) + 40);
}

bool TFormManual::Load(const std::filesystem::path& indexFile) {
    const QString file = QString::fromStdString(indexFile.string());
    if (!QFileInfo(file).isFile())
        return false;
    browser_->setSearchPaths({QFileInfo(file).absolutePath()});
    // Rich text takes link colours from the application palette, not the widget's.
    browser_->document()->setDefaultStyleSheet(QLatin1String(kViewerStyle));
    browser_->setSource(QUrl::fromLocalFile(file));
    setWindowTitle(browser_->documentTitle().isEmpty() ? QStringLiteral("harrow800")
                                                       : browser_->documentTitle());
    return !browser_->toPlainText().isEmpty();
}
