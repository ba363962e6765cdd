/*
 * Keeps one SVG renderer for the whole process and paints the application mark with it into square
 * images with alpha. SetLogoSource has to run before RenderLogo: without a valid renderer the mark
 * is left out, and the image holds just its transparent ground plus the badge when unplugged is
 * set.
 */
#include "tools/skingen/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <memory>

#include "tools/skingen/palette.h"

namespace skingen {
namespace {

std::unique_ptr<QSvgRenderer>& Renderer() {
    static std::unique_ptr<QSvgRenderer> r;
    return r;
}

}  // namespace

void SetLogoSource(const std::string& svgPath) {
    Renderer() = std::make_unique<QSvgRenderer>(QString::fromStdString(svgPath));
}

bool LogoAvailable() {
    return Renderer() && Renderer()->isValid();
}

QImage RenderLogo(int size, bool unplugged) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (LogoAvailable())
        Renderer()->render(&p, QRectF(0, 0, size, size));
    if (unplugged) {
        // Grey the mark and put a small "no link" badge in the lower right corner.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        // SourceAtop keeps the alpha already in the image, so the grey tints the mark and the
        // transparent surroundings stay clear.
        p.fillRect(img.rect(), QColor(0x70, 0x70, 0x74, 200));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // At size 100 the badge is 46 wide and starts at 52, which leaves a margin of 2 to the
        // right and below.
        double d = size * 0.46;
        QRectF badge(size - d - size * 0.02, size - d - size * 0.02, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x18, 0x18, 0x1A));
        p.drawEllipse(badge);
        p.setBrush(pal::Accent);
        p.drawEllipse(badge.adjusted(d * 0.1, d * 0.1, -d * 0.1, -d * 0.1));
        p.setPen(QPen(Qt::white, std::max(1.2, d * 0.14), Qt::SolidLine, Qt::RoundCap));
        QRectF in = badge.adjusted(d * 0.32, d * 0.32, -d * 0.32, -d * 0.32);
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.topRight(), in.bottomLeft());
    }
    p.end();
    return img;
}

}  // namespace skingen
