#pragma once
// An off-screen drawing surface with the few primitives the plots use: a pen
// (colour, width 1 or 2, solid or dotted), a brush (solid or clear), a font
// (size in points, colour), rectangles, lines and text.
//
// Lines are aliased and follow the usual raster rule for polylines: a line
// includes its start point and excludes its end point, so consecutive
// LineTo calls never paint a joint twice and the pixel positions of a plot
// are exact. Everything is clipped to the surface.
//
// A canvas for a screen of device pixel ratio 2 or more has `scale` image
// pixels to each of its units: the plots draw in the same units, and lines,
// rectangles and text come out as sharp as the screen shows them. At scale 1
// every pixel is as described above.
//
// Text goes through Qt's font engine with DejaVu Sans Condensed loaded from its file,
// so every machine draws the same pixels; it needs a QGuiApplication.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QImage>
#include <QStaticText>

class QPainter;

namespace brevanto {

using Rgb = uint32_t;  // 0xRRGGBB

enum class PenStyle { Solid, Dot };
enum class BrushStyle { Solid, Clear };

class Canvas {
 public:
  Canvas(int width, int height, int scale = 1);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // In the plots' units.
  int Width() const { return width_ / scale_; }
  int Height() const { return height_ / scale_; }
  int Scale() const { return scale_; }
  // The finished picture (Format_RGB32), for copying to the screen or saving;
  // its device pixel ratio is the scale.
  const QImage& Image();
  Rgb Pixel(int x, int y);

  void SetPenColor(Rgb color) { penColor_ = color; }
  void SetPenWidth(int width) { penWidth_ = width < 2 ? 1 : 2; }
  // A dotted pen paints every other pixel; the gaps take the brush colour
  // while the brush is solid and stay untouched while it is clear.
  void SetPenStyle(PenStyle style) { penStyle_ = style; }
  void SetBrushColor(Rgb color) { brushColor_ = color; }
  void SetBrushStyle(BrushStyle style) { brushStyle_ = style; }
  void SetFontSize(int points);
  void SetFontColor(Rgb color) { fontColor_ = color; }

  // Covers columns x1..x2-1 and rows y1..y2-1: the outermost ones take the
  // pen, the inside takes the brush unless the brush is clear.
  void Rectangle(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  // Text with its top-left corner at (x, y), always without a background.
  void TextOut(int x, int y, std::string_view text);
  int TextWidth(std::string_view text);

  // A plot's frame, labels and grid, drawn on every refresh though they
  // seldom change, are its backdrop: the calls between BeginBackdrop and
  // EndBackdrop are noted rather than done (the pen, brush and font still
  // change at once, and TextWidth answers). When they are the calls of the
  // last backdrop, EndBackdrop puts back the pixels those drew, and only
  // where the canvas changed since; otherwise it draws them and keeps the
  // pixels. Either way the picture is the one the calls draw. Only a
  // backdrop that begins by covering the whole canvas with a solid brush is
  // kept, since only its pixels do not depend on what was there before.
  void BeginBackdrop();
  void EndBackdrop();

 private:
  // One drawing call of a backdrop with the pen, brush and font it met.
  struct Drawn {
    enum class Kind { Rectangle, Line, Text } What;
    int X1, Y1, X2, Y2;  // a line from (X1, Y1) to (X2, Y2); text at (X1, Y1)
    std::string Text;
    Rgb PenColor;
    int PenWidth;
    PenStyle Pen;
    Rgb BrushColor;
    BrushStyle Brush;
    int FontPoints;
    Rgb FontColor;
    bool operator==(const Drawn&) const = default;
  };
  void Note(Drawn::Kind what, int x1, int y1, int x2, int y2, std::string_view text = {});
  bool CoversCanvas(const Drawn& call) const;
  void Draw(const Drawn& call);
  void DrawRectangle(int x1, int y1, int x2, int y2);
  void DrawLine(int fromX, int fromY, int toX, int toY);
  void DrawText(int x, int y, std::string_view text);
  // Widens the region changed since the backdrop was put down to image
  // pixels x1..x2-1 by y1..y2-1 (clipped to the surface where it is used).
  void Changed(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    changedX1_ = std::min(changedX1_, x1);
    changedY1_ = std::min(changedY1_, y1);
    changedX2_ = std::max(changedX2_, x2);
    changedY2_ = std::max(changedY2_, y2);
  }

  void FillRow(uint32_t* bits, int y, int x1, int x2, uint32_t argb) const;
  QPainter& TextPainter();
  struct LaidOutText {
    QStaticText Text;
    int Width;  // the advance, as TextWidth gives it
  };
  const LaidOutText& LaidOut(std::string_view text);
  void EndText();
  uint32_t* Bits();

  QImage image_;
  // The pixels drawn into, taken once per drawing rather than once per line
  // (the plots draw tens of thousands of short lines a refresh). Image() and
  // Pixel() hand the picture out, which ends the drawing: the next one takes
  // the pixels again, so a copy made of the picture meanwhile is never drawn
  // over.
  uint32_t* bits_ = nullptr;
  int scale_;
  int width_, height_;  // in image pixels
  std::unique_ptr<QPainter> textPainter_;
  // A plot draws and measures the same few labels on every refresh; laying
  // a text out (shaping it) costs far more than drawing it, so each is laid
  // out once, by font size and text.
  std::map<std::pair<int, std::string>, LaidOutText, std::less<>> laidOut_;
  int penX_ = 0, penY_ = 0;
  Rgb penColor_ = 0x000000;
  int penWidth_ = 1;
  PenStyle penStyle_ = PenStyle::Solid;
  Rgb brushColor_ = 0xFFFFFF;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  int fontPoints_ = 8;
  Rgb fontColor_ = 0x000000;

  bool noting_ = false;          // between BeginBackdrop and EndBackdrop
  std::vector<Drawn> noted_;     // the calls of the backdrop being noted
  std::vector<Drawn> backdrop_;  // those of the backdrop kept in backdropPixels_
  std::vector<uint32_t> backdropPixels_;
  // What was drawn over the kept backdrop; empty when x1 >= x2.
  static constexpr int64_t Nowhere = int64_t{1} << 40;
  int64_t changedX1_ = Nowhere, changedY1_ = Nowhere, changedX2_ = -Nowhere, changedY2_ = -Nowhere;
};

}  // namespace brevanto
