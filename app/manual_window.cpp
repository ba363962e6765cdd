/*
 * Shows a local HTML manual in a separate top-level window built around one text browser. The
 * constructor sets up the palette, the browser and the window size, and Load() then fills the
 * browser and takes the window title from the page. Load() reports whether there is text to show,
 * so its result should be checked before the window is shown.
 */
#include "app/manual_window.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/ui/dark_palette.h"

namespace {
constexpr int kMarginPx = 8;
}  // namespace

TFormManual::TFormManual(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("TFormManual"));
    plat::ApplyDarkSkinPalette(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMarginPx, kMarginPx, kMarginPx, kMarginPx);
    browser_ = new QTextBrowser(this);
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->setOpenLinks(true);
    // Pages of the manual open here; addresses on the web go to whatever the desktop has.
    browser_->setOpenExternalLinks(true);
    layout->addWidget(browser_);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize avail = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    // Leaves at least 40 pixels of the screen free each way: 800 by 600 available gives 760 by
    // 560.
    resize(std::min(860, avail.width() - 40), std::min(720, avail.height() - 40));
}

bool TFormManual::Load(const std::filesystem::path& indexFile) {
    const QString file = QString::fromStdString(indexFile.string());
    if (!QFileInfo(file).isFile())
        return false;
    // Relative file names in the pages are looked up in the index file's folder.
    browser_->setSearchPaths({QFileInfo(file).absolutePath()});
    // Rich text takes link colours from the application palette, not the widget's.
    browser_->document()->setDefaultStyleSheet(
        QStringLiteral("a { color: #ff6b6f; } h1, h2, h3 { color: #ffffff; }"));
    // The style sheet has to be set before this, as it does not affect content already loaded.
    browser_->setSource(QUrl::fromLocalFile(file));
    setWindowTitle(browser_->documentTitle().isEmpty() ? QStringLiteral("harrow800")
                                                       : browser_->documentTitle());
    // A file that loads but holds no text also counts as a failure.
    return !browser_->toPlainText().isEmpty();
}
