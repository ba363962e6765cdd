#pragma once
// Bitmap and icon files in the exact formats the program reads: 24-bit bottom-up BMP,
// and ICO containers of 32-bit images with their AND masks.
#include <QImage>
#include <string>
#include <vector>

namespace skingen {

bool SaveBmp24(const QImage& image, const std::string& path);
bool SaveIco(const std::vector<QImage>& sizes, const std::string& path);

}  // namespace skingen
