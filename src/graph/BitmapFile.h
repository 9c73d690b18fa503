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

// Writes the canvas as a .bmp file through WriteOutputFile (a regular file
// appears complete or not at all). Standard output ("-") is refused: a
// picture is no text for a terminal or a pipe of text. Throws FileError
// naming the path and the reason when it can not be written.
void SaveBitmapFile(Canvas& canvas, const std::string& path);

// The same as a PNG file.
void SavePngFile(Canvas& canvas, const std::string& path);

}  // namespace brevanto
