/*
 * Encodes a QImage by hand as an uncompressed 24-bit BMP (14-byte file header, 40-byte info
 * header, then bottom-up rows padded to 4 bytes) and writes that or Qt's PNG encoding through
 * WriteOutputFile. Both savers refuse standard output before writing anything.
 */
#include "graph/BitmapFile.h"

#include <QBuffer>

#include "files/OutputFile.h"

namespace brevanto {

namespace {

constexpr uint32_t FileHeaderSize = 14;
constexpr uint32_t InfoHeaderSize = 40;
constexpr uint32_t PixelsPerMetre = 3780;  // 96 dots per inch

// Low byte first, as every BMP field is little-endian.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFFu);
  Put16(out, value >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const uint32_t width = static_cast<uint32_t>(image.width());
  const uint32_t height = static_cast<uint32_t>(image.height());
  // Rounds 3 bytes a pixel up to a multiple of 4: width 5 needs 15 bytes and is stored as 16.
  const uint32_t rowBytes = (width * 3 + 3) & ~3u;
  const uint32_t pixelBytes = rowBytes * height;
  const uint32_t offset = FileHeaderSize + InfoHeaderSize;

  std::vector<uint8_t> out;
  out.reserve(offset + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  // The file size: both headers, 54 bytes, plus the padded pixel rows.
  Put32(out, offset + pixelBytes);
  Put32(out, 0);  // reserved
  Put32(out, offset);
  Put32(out, InfoHeaderSize);
  Put32(out, width);
  Put32(out, height);  // positive: bottom row first
  Put16(out, 1);       // planes
  Put16(out, 24);      // bits per pixel
  Put32(out, 0);       // no compression
  Put32(out, pixelBytes);
  Put32(out, PixelsPerMetre);
  Put32(out, PixelsPerMetre);
  Put32(out, 0);  // colours used
  Put32(out, 0);  // important colours

  for (int y = image.height() - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (uint32_t x = 0; x < width; ++x) {
      // BMP keeps each pixel's bytes in blue, green, red order.
      out.push_back(static_cast<uint8_t>(qBlue(row[x])));
      out.push_back(static_cast<uint8_t>(qGreen(row[x])));
      out.push_back(static_cast<uint8_t>(qRed(row[x])));
    }
    // Zero bytes up to rowBytes; the padding is 0 to 3 bytes.
    out.resize(out.size() + (rowBytes - width * 3), 0);
  }
  return out;
}

namespace {

void WritePicture(const std::string& path, std::string_view bytes) {
  if (path == StandardOutputPath) {
    throw FileError("Can not write a picture to standard output (\"-\"); give a file name");
  }
  WriteOutputFile(path, bytes);
}

}  // namespace

void SaveBitmapFile(Canvas& canvas, const std::string& path) {
  const std::vector<uint8_t> bytes = EncodeBmp24(canvas.Image());
  WritePicture(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

void SavePngFile(Canvas& canvas, const std::string& path) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // The PNG is encoded into memory first, so a failed encoding leaves path untouched.
  if (!canvas.Image().save(&buffer, "PNG")) throw FileError("Can not encode the PNG picture for " + path);
  WritePicture(path, {png.constData(), static_cast<size_t>(png.size())});
}

}  // namespace brevanto
