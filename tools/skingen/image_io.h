#pragma once
// Bitmap and icon files in the exact formats the program reads: BMP in the smallest
// exact form (8-bit palette, run-length encoded where that is smaller, for pictures of
// at most 256 colours; 24 bits otherwise), and ICO containers of 32-bit images with
// their AND masks.
#include <QImage>
#include <string>
#include <vector>

namespace skingen {

bool SaveBmp(const QImage& image, const std::string& path);
bool SaveBmp24(const QImage& image, const std::string& path);
// Makes SaveBmp write 24-bit files only: the reference rendering the compact files are
// checked against.
void SetPlainBitmaps(bool plain);
bool SaveIco(const std::vector<QImage>& sizes, const std::string& path);

}  // namespace skingen
