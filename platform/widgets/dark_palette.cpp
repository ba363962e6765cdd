/*
 * Builds the dark palette and puts it on one widget or on the whole application. A single widget
 * also gets a shared Fusion style, created at the first request and looked up among the
 * application's children afterwards; application-wide only the palette changes. Without an
 * application object there is no shared style and the application-wide call does nothing.
 */
#include "platform/widgets/dark_palette.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace plat {

QPalette DarkSkinPalette() {
    const QColor window(0x1B, 0x1B, 0x1D);
    const QColor panel(0x24, 0x24, 0x27);
    const QColor face(0x2E, 0x2E, 0x32);
    const QColor text(0xC0, 0xC0, 0xC0);
    const QColor secondary(0x80, 0x80, 0x80);
    const QColor border(0x4B, 0x4B, 0x4B);
    const QColor accent(0xD0, 0x1E, 0x2E);
    QPalette p;
    // Both groups get the same colours, so a window does not change its look when it loses the
    // focus.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, panel);
        p.setColor(g, QPalette::AlternateBase, face);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Button, face);
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::BrightText, Qt::white);
        p.setColor(g, QPalette::Highlight, accent);
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::ToolTipBase, panel);
        p.setColor(g, QPalette::ToolTipText, text);
        p.setColor(g, QPalette::PlaceholderText, secondary);
        p.setColor(g, QPalette::Link, QColor(0xFF, 0x6B, 0x76));
        p.setColor(g, QPalette::LinkVisited, QColor(0xE0, 0x8A, 0x92));
        p.setColor(g, QPalette::Light, QColor(0x3A, 0x3A, 0x3F));
        p.setColor(g, QPalette::Midlight, face);
        p.setColor(g, QPalette::Mid, border);
        p.setColor(g, QPalette::Dark, QColor(0x14, 0x14, 0x16));
        p.setColor(g, QPalette::Shadow, Qt::black);
    }
    // Disabled controls sink one shade: Button goes from face (0x2E) to panel (0x24), Base from
    // panel to window (0x1B).
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Button, panel);
    for (const QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, secondary);
    p.setColor(QPalette::Disabled, QPalette::Highlight, border);
    return p;
}

namespace {

constexpr const char* kStyleName = "harrow-fusion";

// One Fusion style for the widgets that ask for it, owned by the application object.
QStyle* FusionStyle() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return nullptr;
    // Looked up by name instead of kept in a static pointer, which would dangle once the
    // application object has deleted the style.
    if (auto* style =
            app->findChild<QStyle*>(QLatin1String(kStyleName), Qt::FindDirectChildrenOnly))
        return style;
    QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    if (style != nullptr) {
        style->setObjectName(QLatin1String(kStyleName));
        // QWidget::setStyle does not take ownership, so the style needs a parent that deletes it.
        style->setParent(app);
    }
    return style;
}

}  // namespace

void ApplyDarkSkinPalette(QWidget* widget) {
    if (widget == nullptr)
        return;
    // When Fusion cannot be created the widget keeps its style and still gets the palette.
    if (QStyle* fusion = FusionStyle())
        widget->setStyle(fusion);
    widget->setPalette(DarkSkinPalette());
    // A child widget does not fill its background by default, so its parent would show through.
    widget->setAutoFillBackground(true);
}

void UseDarkSkinPaletteEverywhere() {
    if (QApplication::instance() != nullptr)
        QApplication::setPalette(DarkSkinPalette());
}

}  // namespace plat
