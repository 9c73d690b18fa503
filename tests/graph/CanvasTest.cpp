#include "graph/Canvas.h"

#include <ostream>
#include <set>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include <QImage>

namespace brevanto {
namespace {

constexpr Rgb White = 0xFFFFFF;
constexpr Rgb Red = 0xFF0000;

std::set<std::pair<int, int>> PaintedPixels(Canvas& canvas, Rgb background = White) {
  std::set<std::pair<int, int>> painted;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      if (canvas.Pixel(x, y) != background) painted.insert({x, y});
    }
  }
  return painted;
}

struct LineCase {
  int x1, y1, x2, y2;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
}

class CanvasLineTest : public testing::TestWithParam<LineCase> {};

// A line paints its start point, never its end point, and exactly one pixel
// per step along its longer axis, stepping one pixel at a time.
TEST_P(CanvasLineTest, IncludesStartExcludesEndOnePixelPerStep) {
  const LineCase c = GetParam();
  Canvas canvas(40, 40);
  canvas.SetPenColor(Red);
  canvas.MoveTo(c.x1, c.y1);
  canvas.LineTo(c.x2, c.y2);
  const auto painted = PaintedPixels(canvas);

  const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
  EXPECT_EQ(static_cast<int>(painted.size()), steps);
  if (steps == 0) return;
  EXPECT_TRUE(painted.count({c.x1, c.y1}));
  EXPECT_FALSE(painted.count({c.x2, c.y2}));
  for (const auto& [x, y] : painted) {
    EXPECT_GE(x, std::min(c.x1, c.x2));
    EXPECT_LE(x, std::max(c.x1, c.x2));
    EXPECT_GE(y, std::min(c.y1, c.y2));
    EXPECT_LE(y, std::max(c.y1, c.y2));
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, CanvasLineTest,
                         testing::Values(LineCase{2, 5, 30, 5}, LineCase{30, 5, 2, 5}, LineCase{7, 3, 7, 35},
                                         LineCase{7, 35, 7, 3}, LineCase{1, 1, 21, 21}, LineCase{30, 2, 3, 11},
                                         LineCase{4, 30, 13, 2}, LineCase{9, 9, 9, 9}));

TEST(CanvasTest, PolylineJointsArePaintedOnceAndLastPointIsLeftOpen) {
  Canvas canvas(20, 20);
  canvas.SetPenColor(Red);
  canvas.MoveTo(2, 2);
  canvas.LineTo(10, 2);
  canvas.LineTo(10, 12);
  EXPECT_EQ(canvas.Pixel(10, 2), Red);  // joint: start of the second line
  EXPECT_EQ(canvas.Pixel(10, 11), Red);
  EXPECT_EQ(canvas.Pixel(10, 12), White);  // end of the polyline
  EXPECT_EQ(PaintedPixels(canvas).size(), 18u);
}

// Lines that leave the surface are clipped to exactly the pixels the same
// line paints on a larger surface, however far away their ends are.
TEST(CanvasTest, ClippedLinesMatchTheUnclippedLine) {
  const LineCase cases[] = {{-30, -7, 50, 41}, {45, -20, -12, 33}, {-5, 10, 60, 12}, {10, -40, 14, 80}};
  constexpr int Offset = 100;
  for (const LineCase& c : cases) {
    Canvas small(30, 30), large(230, 230);
    small.SetPenColor(Red);
    large.SetPenColor(Red);
    small.MoveTo(c.x1, c.y1);
    small.LineTo(c.x2, c.y2);
    large.MoveTo(c.x1 + Offset, c.y1 + Offset);
    large.LineTo(c.x2 + Offset, c.y2 + Offset);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        ASSERT_EQ(small.Pixel(x, y), large.Pixel(x + Offset, y + Offset))
            << "line " << c.x1 << "," << c.y1 << " at " << x << "," << y;
      }
    }
  }
  Canvas canvas(20, 20);
  canvas.SetPenColor(Red);
  canvas.MoveTo(-16000000, 5);
  canvas.LineTo(10, 5);
  EXPECT_EQ(PaintedPixels(canvas).size(), 10u);
}

TEST(CanvasTest, DottedPenPaintsGapsInSolidBrushColourOnly) {
  Canvas canvas(12, 4);
  canvas.SetPenStyle(PenStyle::Dot);
  canvas.SetPenColor(Red);
  canvas.SetBrushColor(0x000000);
  canvas.MoveTo(0, 1);
  canvas.LineTo(10, 1);
  canvas.SetBrushStyle(BrushStyle::Clear);
  canvas.MoveTo(0, 2);
  canvas.LineTo(10, 2);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(canvas.Pixel(x, 1), x % 2 == 0 ? Red : 0x000000) << x;
    EXPECT_EQ(canvas.Pixel(x, 2), x % 2 == 0 ? Red : White) << x;
  }
}

TEST(CanvasTest, WidePenAddsTheRowAboveAHorizontalLine) {
  Canvas canvas(20, 20);
  canvas.SetPenColor(Red);
  canvas.SetPenWidth(2);
  canvas.MoveTo(3, 8);
  canvas.LineTo(13, 8);
  const auto painted = PaintedPixels(canvas);
  EXPECT_EQ(painted.size(), 20u);
  EXPECT_TRUE(painted.count({3, 7}) && painted.count({12, 8}));
  EXPECT_FALSE(painted.count({3, 9}));
}

TEST(CanvasTest, RectangleOutlinesWithPenAndFillsWithSolidBrushOnly) {
  Canvas canvas(10, 10);
  canvas.SetPenColor(Red);
  canvas.SetBrushColor(0x0000FF);
  canvas.Rectangle(1, 1, 6, 5);
  EXPECT_EQ(canvas.Pixel(1, 1), Red);
  EXPECT_EQ(canvas.Pixel(5, 4), Red);  // right and bottom edge are x2-1, y2-1
  EXPECT_EQ(canvas.Pixel(6, 4), White);
  EXPECT_EQ(canvas.Pixel(3, 2), 0x0000FFu);

  canvas.SetBrushStyle(BrushStyle::Clear);
  canvas.SetPenColor(0x00FF00);
  canvas.Rectangle(0, 0, 10, 10);
  EXPECT_EQ(canvas.Pixel(9, 9), 0x00FF00u);
  EXPECT_EQ(canvas.Pixel(3, 2), 0x0000FFu);
}

TEST(CanvasTest, TextIsDrawnBelowAndRightOfItsTopLeftCorner) {
  Canvas canvas(120, 60);
  canvas.SetFontColor(Red);
  canvas.TextOut(20, 10, "Hz 120");
  const int width8 = canvas.TextWidth("Hz 120");
  canvas.SetFontSize(12);
  const int width12 = canvas.TextWidth("Hz 120");
  EXPECT_GT(width8, 20);
  EXPECT_GT(width12, width8);

  const auto painted = PaintedPixels(canvas);
  ASSERT_FALSE(painted.empty());
  for (const auto& [x, y] : painted) {
    EXPECT_GE(x, 20);
    EXPECT_LT(x, 20 + width8);
    EXPECT_GE(y, 10);
    EXPECT_LT(y, 10 + 14);
    EXPECT_EQ(canvas.Pixel(x, y), Red);  // aliased: no blended edge pixels
  }
}

// A picture handed out must not change when the canvas draws on.
// At scale 2 each pixel of the plain picture becomes its 2 x 2 block, for
// the shapes that have no slope; a sloped line stays one scaled pen wide.
TEST(CanvasTest, ScaledCanvasCoversTheBlocksOfThePlainPicturesPixels) {
  const auto draw = [](Canvas& c) {
    c.SetPenColor(0xFF0000);
    c.SetBrushColor(0x0000FF);
    c.Rectangle(2, 3, 20, 15);
    c.SetPenColor(0x00FF00);
    c.MoveTo(1, 18);
    c.LineTo(28, 18);
    c.SetPenWidth(2);
    c.MoveTo(25, 2);
    c.LineTo(25, 19);
    c.SetPenWidth(1);
    c.SetPenStyle(PenStyle::Dot);
    c.MoveTo(4, 8);
    c.LineTo(18, 8);
  };
  Canvas plain(30, 20), sharp(30, 20, 2);
  draw(plain);
  draw(sharp);
  EXPECT_EQ(sharp.Width(), 30);
  EXPECT_EQ(sharp.Image().size(), QSize(60, 40));
  EXPECT_EQ(sharp.Image().devicePixelRatio(), 2.0);
  const QImage& big = sharp.Image();
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(big.pixel(2 * x + k % 2, 2 * y + k / 2) & 0xFFFFFF, plain.Pixel(x, y)) << x << "," << y;
      }
    }
  }

  Canvas slope(30, 20, 2);
  slope.SetPenColor(0x000000);
  slope.MoveTo(0, 0);
  slope.LineTo(20, 10);
  for (int x = 0; x < 40; ++x) {
    int column = 0;
    for (int y = 0; y < 40; ++y) column += (slope.Image().pixel(x, y) & 0xFFFFFF) == 0;
    EXPECT_EQ(column, 2) << "column " << x;
  }
}

// A backdrop: a filled frame, a dotted grid line and a label.
void DrawBackdrop(Canvas& canvas, Rgb fill, std::string_view label) {
  canvas.BeginBackdrop();
  canvas.SetBrushStyle(BrushStyle::Solid);
  canvas.SetBrushColor(fill);
  canvas.SetPenColor(0x000000);
  canvas.Rectangle(0, 0, canvas.Width(), canvas.Height());
  canvas.SetPenStyle(PenStyle::Dot);
  canvas.MoveTo(2, 20);
  canvas.LineTo(38, 20);
  canvas.SetPenStyle(PenStyle::Solid);
  canvas.TextOut(3, 3, label);
  canvas.EndBackdrop();
}

// A trace over it, leaving the canvas at both ends.
void DrawTrace(Canvas& canvas, int shift) {
  canvas.SetPenColor(Red);
  canvas.MoveTo(-5, shift);
  canvas.LineTo(20, 39 - shift);
  canvas.LineTo(45, shift / 2);
}

// Refresh after refresh on one canvas, the backdrop put back or drawn anew
// gives the picture a fresh canvas draws, however the trace moved.
TEST(CanvasTest, BackdropKeptOrRedrawnGivesThePictureItsCallsDraw) {
  struct Refresh {
    Rgb fill;
    const char* label;
    int shift;
  };
  const Refresh refreshes[] = {{White, "a", 3},      {White, "a", 30},    {White, "a", 30}, {0x0000FF, "a", 10},
                               {0x0000FF, "ab", 10}, {0x0000FF, "ab", 0}, {White, "a", 36}};
  Canvas reused(40, 40);
  for (const Refresh& r : refreshes) {
    DrawBackdrop(reused, r.fill, r.label);
    DrawTrace(reused, r.shift);
    Canvas fresh(40, 40);
    DrawBackdrop(fresh, r.fill, r.label);
    DrawTrace(fresh, r.shift);
    EXPECT_EQ(reused.Image(), fresh.Image()) << r.label << " " << r.shift;
  }
}

// While noted, the calls paint nothing yet, the pen and font change at once
// and TextWidth answers; a backdrop that does not cover the canvas is drawn
// every time over what is there.
TEST(CanvasTest, BackdropNotCoveringTheCanvasIsDrawnOverWhatIsThere) {
  Canvas canvas(40, 40);
  canvas.SetPenColor(Red);
  canvas.MoveTo(0, 30);
  canvas.LineTo(40, 30);
  for (int refresh = 0; refresh < 2; ++refresh) {
    canvas.BeginBackdrop();
    canvas.SetPenColor(0x00FF00);
    canvas.MoveTo(0, 10 + refresh);
    canvas.LineTo(40, 10 + refresh);
    canvas.SetFontSize(12);
    EXPECT_GT(canvas.TextWidth("Left"), 0);
    EXPECT_EQ(canvas.Pixel(5, 10 + refresh), White);
    canvas.EndBackdrop();
  }
  EXPECT_EQ(canvas.Pixel(5, 10), 0x00FF00u);
  EXPECT_EQ(canvas.Pixel(5, 11), 0x00FF00u);
  EXPECT_EQ(canvas.Pixel(5, 30), Red);
  canvas.MoveTo(0, 20);
  canvas.LineTo(40, 20);  // with the pen the backdrop left
  EXPECT_EQ(canvas.Pixel(5, 20), 0x00FF00u);
}

TEST(CanvasTest, ImageHandedOutIsNotChangedByLaterDrawing) {
  Canvas canvas(10, 10);
  const QImage before = canvas.Image();
  canvas.SetPenColor(Red);
  canvas.MoveTo(0, 0);
  canvas.LineTo(9, 0);
  EXPECT_EQ(before.pixel(0, 0) & 0xFFFFFFu, White);
  EXPECT_EQ(canvas.Pixel(0, 0), Red);
}

}  // namespace
}  // namespace brevanto
