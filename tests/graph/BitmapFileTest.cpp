/*
 * Tests the 24-bit BMP encoder and the bitmap file save of a Canvas. A 3 x 2 picture with six
 * distinct colours checks the header fields, bottom-up row order, blue-first byte order and row
 * padding. It is then saved over an older file and read back through Qt. Permissions are checked
 * under a set umask, and a save into a missing folder must throw. Each test works in a scratch
 * folder that SetUp empties and TearDown removes.
 */
#include "graph/BitmapFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QImage>

namespace brevanto {
namespace {

namespace fs = std::filesystem;

// The top byte is widened to uint32_t before the 24-bit shift, so a byte of 0x80 or more does not
// shift into an int's sign bit.
uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

class BitmapFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps concurrent test processes apart, and remove_all clears
    // anything an earlier run left behind.
    dir_ = fs::temp_directory_path() / ("graph-bmp-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // 3 x 2: a row of 9 bytes padded to 12, each pixel different.
  static void PaintSample(Canvas& canvas) {
    const Rgb colors[2][3] = {{0x102030, 0x405060, 0x708090}, {0xA0B0C0, 0xD0E0F0, 0x010203}};
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        canvas.SetPenColor(colors[y][x]);
        // A one-step line paints only (x, y), because a line leaves its end pixel unpainted.
        canvas.MoveTo(x, y);
        canvas.LineTo(x + 1, y);
      }
    }
  }

  fs::path dir_;
};

TEST_F(BitmapFileTest, EncodesBottomUpBgrRowsPaddedToFourBytes) {
  Canvas canvas(3, 2);
  PaintSample(canvas);
  const std::vector<uint8_t> bmp = EncodeBmp24(canvas.Image());
  // 54 bytes are the 14-byte file header plus the 40-byte info header. Each of the two rows takes
  // 12 bytes, 78 bytes in all.
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Read32(bmp, 2), 78u);   // file size
  EXPECT_EQ(Read32(bmp, 10), 54u);  // pixel offset
  EXPECT_EQ(Read32(bmp, 14), 40u);  // info header size
  EXPECT_EQ(Read32(bmp, 18), 3u);
  EXPECT_EQ(Read32(bmp, 22), 2u);  // positive height: bottom-up
  EXPECT_EQ(bmp[28], 24);
  EXPECT_EQ(Read32(bmp, 34), 24u);
  // First stored row is the bottom one, blue first, then 3 bytes of padding.
  EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.begin() + 66),
            (std::vector<uint8_t>{0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0, 0x03, 0x02, 0x01, 0, 0, 0}));
  // Byte 66 starts the second stored row, which is the picture's top row. Its first pixel,
  // 0x102030, is stored blue first.
  EXPECT_EQ(bmp[66], 0x30);
}

TEST_F(BitmapFileTest, SavedFileReadsBackPixelForPixelAndLeavesNoTemporaryFile) {
  Canvas canvas(3, 2);
  PaintSample(canvas);
  const fs::path path = dir_ / "plot.bmp";
  { std::ofstream(path) << "an older, longer file that must be replaced entirely"; }
  SaveBitmapFile(canvas, path.string());

  EXPECT_EQ(fs::file_size(path), 78u);
  QImage loaded(QString::fromStdString(path.string()), "BMP");
  ASSERT_FALSE(loaded.isNull());
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(loaded.pixel(x, y) & 0xFFFFFFu, canvas.Pixel(x, y));
  }
  // Only plot.bmp is left in the folder, with no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  // A new picture's permissions are those of any new file: never more than the umask allows.
  const mode_t oldMask = ::umask(022);
  SaveBitmapFile(canvas, (dir_ / "new.bmp").string());
  ::umask(oldMask);
  // Under umask 022 the new file is expected at 0644.
  EXPECT_EQ(fs::status(dir_ / "new.bmp").permissions(), fs::perms(0644));
}

TEST_F(BitmapFileTest, FailedSaveThrowsNamingThePathAndWritesNothing) {
  Canvas canvas(3, 2);
  const fs::path path = dir_ / "missing-folder" / "plot.bmp";
  try {
    SaveBitmapFile(canvas, path.string());
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
  }
  // The failed save leaves no file at the target path.
  EXPECT_FALSE(fs::exists(path));
  // Saving as PNG to the same missing folder must fail the same way.
  EXPECT_THROW(SavePngFile(canvas, path.string()), std::runtime_error);
}

}  // namespace
}  // namespace brevanto
