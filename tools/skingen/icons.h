#pragma once
// The application mark, rendered from the committed SVG icon.
#include <QImage>
#include <string>

namespace skingen {

// Path of data/icons/harrow800.svg; set once at start.
void SetLogoSource(const std::string& svgPath);
bool LogoAvailable();
// The mark at size x size with alpha; unplugged draws it greyed with a cut-cable badge.
QImage RenderLogo(int size, bool unplugged);

}  // namespace skingen
