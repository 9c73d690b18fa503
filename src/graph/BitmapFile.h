#pragma once
// Saving a canvas: as a 24-bit Windows bitmap (the export format of the
// measurement windows) and as PNG.

#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "graph/Canvas.h"

namespace brevanto {

// The complete .bmp file of an image: 24 bits per pixel, rows bottom-up,
// each row padded to a multiple of 4 bytes.
std::vector<uint8_t> EncodeBmp24(const QImage& image);

// Writes the canvas as a .bmp file. The file appears complete or not at all:
// it is written beside the target and renamed over it. Throws
// std::runtime_error naming the path when it cannot be written.
void SaveBitmapFile(Canvas& canvas, const std::string& path);

// Writes the canvas as a PNG file; throws std::runtime_error naming the path
// when it cannot be written.
void SavePngFile(Canvas& canvas, const std::string& path);

}  // namespace brevanto
