#pragma once
// Run-length encoded Windows bitmap pixels (BI_RLE8 and BI_RLE4) as palette indices.
#include <cstdint>
#include <span>
#include <vector>

// Decodes the stream into width x height indices, top row first. Pixels the stream never
// sets (skipped by a delta, or left when a line or the bitmap ends early) keep index 0,
// as in a freshly created device-independent bitmap. Runs past a row end are cut at the
// row end; a delta past the image or a truncated stream ends the decoding. Nothing is
// read outside the stream.
std::vector<uint8_t> DecodeRle(std::span<const uint8_t> stream, int width, int height,
                               int bitsPerPixel);
