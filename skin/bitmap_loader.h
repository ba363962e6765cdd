#pragma once
// Skin pictures from files: Windows bitmaps decoded by our own parser (every size and
// offset checked, so a damaged or hostile file yields nothing rather than a crash) and
// JPEG pictures through Qt's decoder, all converted to 24 bits per pixel.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "skin/bitmap24.h"
#include "skin/page_look.h"

struct DecodedBmp {
    Bitmap24 bitmap;
    int bitCount = 0;  // depth stored in the file: 1, 4, 8, 16, 24 or 32
    // Bits per channel for 16-bit files (5-5-5 by default, 5-6-5 with bit fields).
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
};

// Largest side accepted from a file; a skin page is a few hundred pixels.
inline constexpr int kMaxBitmapSide = 16384;

// With `indexed` given, an 8-bit file's pixels go there as palette indices instead of
// into the bitmap (which is then left empty).
std::optional<DecodedBmp> DecodeBmp(std::span<const uint8_t> bytes,
                                    IndexedPixels* indexed = nullptr);

// The loading rules of a skin page: nothing for an empty name, a name without extension
// or a missing file; ".jpg"/".jpeg" (any case) as JPEG, anything else as a bitmap;
// nothing for a picture without width or height; then cut to maxWidth x maxHeight
// (0 = no limit).
std::optional<Bitmap24> LoadSkinBitmap(const std::filesystem::path& path, int maxWidth = 0,
                                       int maxHeight = 0);

// A page picture under the same rules; 8-bit files are kept as palette indices. The
// picture remembers the file, so it can drop pixels and decode them again.
std::optional<PageLook> LoadSkinLook(const std::filesystem::path& path, int maxWidth = 0,
                                     int maxHeight = 0);
