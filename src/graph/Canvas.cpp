#include "graph/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace brevanto {

namespace {

// The plots' pixel positions leave room for an 11-pixel font narrower than
// DejaVu Sans: with it "20k" loses its "k" at the right end of the axis and
// "-100" runs into the plot. The condensed cut of the same design fits them
// and keeps every text on its row (same ascent and height).
constexpr const char* PlotFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";

uint32_t Opaque(Rgb color) { return 0xFF000000u | (color & 0xFFFFFFu); }

// Screen fonts are specified for 96 dots per inch.
int PointsToPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

// Loaded on first use, which needs a QGuiApplication.
const QString& PlotFontFamily() {
  static const QString family = [] {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(PlotFontFile));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty())
      throw std::runtime_error(std::string("Can not load the plot font ") + PlotFontFile);
    return families.front();
  }();
  return family;
}

QFont PlotFont(int points) {
  QFont font(PlotFontFamily());
  font.setStyleName("Condensed");
  font.setPixelSize(PointsToPixels(points));
  // Aliased glyphs: no grey levels that could differ between machines, and a
  // text drawn twice at one place stays the same.
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

}  // namespace

Canvas::Canvas(int width, int height, int scale)
    : image_(width * std::max(scale, 1), height * std::max(scale, 1), QImage::Format_RGB32),
      scale_(std::max(scale, 1)),
      width_(image_.width()),
      height_(image_.height()) {
  image_.fill(Qt::white);
  // Painters on the image (the text's) then work in the plots' units.
  image_.setDevicePixelRatio(scale_);
}

Canvas::~Canvas() { EndText(); }

const QImage& Canvas::Image() {
  EndText();
  bits_ = nullptr;
  return image_;
}

Rgb Canvas::Pixel(int x, int y) {
  EndText();
  bits_ = nullptr;
  return image_.pixel(x * scale_, y * scale_) & 0xFFFFFFu;
}

void Canvas::SetFontSize(int points) {
  if (points == fontPoints_) return;
  fontPoints_ = points;
  if (textPainter_) textPainter_->setFont(PlotFont(fontPoints_));
}

uint32_t* Canvas::Bits() {
  if (textPainter_) EndText();
  // bits() also detaches the image from any copy made of what Image() handed out.
  if (!bits_) bits_ = reinterpret_cast<uint32_t*>(image_.bits());
  return bits_;
}

void Canvas::FillRow(uint32_t* bits, int y, int x1, int x2, uint32_t argb) const {
  x1 = std::max(x1, 0);
  x2 = std::min(x2, width_);
  if (y < 0 || y >= height_ || x1 >= x2) return;
  uint32_t* row = bits + static_cast<size_t>(y) * width_;
  std::fill(row + x1, row + x2, argb);
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (noting_) {
    Note(Drawn::Kind::Rectangle, x1, y1, x2, y2);
    return;
  }
  DrawRectangle(x1, y1, x2, y2);
}

void Canvas::DrawRectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 *= scale_;
  x2 *= scale_;
  y1 *= scale_;
  y2 *= scale_;
  uint32_t* bits = Bits();
  const uint32_t pen = Opaque(penColor_);
  const uint32_t brush = Opaque(brushColor_);
  const int w = penWidth_ * scale_;
  Changed(x1, y1, x2, y2);
  for (int y = std::max(y1, 0); y < std::min(y2, height_); ++y) {
    if (y < y1 + w || y >= y2 - w) {
      FillRow(bits, y, x1, x2, pen);
      continue;
    }
    FillRow(bits, y, x1, x1 + w, pen);
    if (brushStyle_ == BrushStyle::Solid) FillRow(bits, y, x1 + w, x2 - w, brush);
    FillRow(bits, y, x2 - w, x2, pen);
  }
}

void Canvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

// Bresenham with the error term started in closed form: after t steps along
// the major axis the minor offset is t*minor/steps rounded to nearest. That
// lets the loop start and stop where the line crosses the surface, so
// far-away end points cost nothing and the pixels inside are the same as for
// an unclipped line.
void Canvas::LineTo(int toX, int toY) {
  const int fromX = penX_, fromY = penY_;
  penX_ = toX;
  penY_ = toY;
  if (noting_) {
    Note(Drawn::Kind::Line, fromX, fromY, toX, toY);
    return;
  }
  DrawLine(fromX, fromY, toX, toY);
}

void Canvas::DrawLine(int fromX, int fromY, int toX, int toY) {
  // At scale, a unit's pixel (x, y) is the block from (x, y) * scale: the
  // line runs along the blocks' near edge in its direction and through
  // their last pixel across it, widening up or left from there, so it
  // covers the blocks of its pixels at scale 1.
  const int64_t x0 = int64_t{fromX} * scale_, y0 = int64_t{fromY} * scale_;
  const int64_t dx = (int64_t{toX} - fromX) * scale_, dy = (int64_t{toY} - fromY) * scale_;
  const int64_t blockEnd = scale_ - 1;
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  const int64_t x1 = x0 + (alongX ? (dx < 0 ? blockEnd : 0) : blockEnd);
  const int64_t y1 = y0 + (alongX ? blockEnd : (dy < 0 ? blockEnd : 0));
  const bool xMajor = alongX;
  const int64_t steps = xMajor ? std::llabs(dx) : std::llabs(dy);
  if (steps == 0) return;
  const int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
  const int64_t majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const int64_t minorStep = (xMajor ? dy : dx) > 0 ? 1 : -1;
  const int64_t major0 = xMajor ? x1 : y1;
  const int64_t minor0 = xMajor ? y1 : x1;
  const int64_t majorLimit = xMajor ? width_ : height_;
  const int64_t minorLimit = xMajor ? height_ : width_;

  // Steps 0..steps-1: the end point belongs to the next line.
  int64_t first = 0, last = steps - 1;
  if (majorStep > 0) {
    first = std::max(first, -major0);
    last = std::min(last, majorLimit - 1 - major0);
  } else {
    first = std::max(first, major0 - (majorLimit - 1));
    last = std::min(last, major0);
  }
  if (first > last) return;

  // Pixels across the line: the pen's width at scale.
  const int64_t thickness = int64_t{penWidth_} * scale_;
  // Within the box of its end points' blocks, widened up and left by the pen.
  Changed(std::min(x0, x0 + dx) - thickness, std::min(y0, y0 + dy) - thickness, std::max(x0, x0 + dx) + scale_,
          std::max(y0, y0 + dy) + scale_);
  uint32_t* bits = Bits();
  const uint32_t pen = Opaque(penColor_);
  const uint32_t gap = Opaque(brushColor_);
  const bool dotted = penStyle_ == PenStyle::Dot;
  const bool paintGaps = brushStyle_ == BrushStyle::Solid;
  // Index steps along both axes in the pixel buffer; an index is used only
  // while its pixel lies on the surface.
  const int64_t majorPitch = (xMajor ? 1 : width_) * majorStep;
  const int64_t minorPitch = (xMajor ? width_ : 1) * minorStep;
  const int64_t minorBack = xMajor ? width_ : 1;  // towards the row above or the column left

  const int64_t denominator = 2 * steps;
  int64_t numerator = steps;
  int64_t across = minor0;
  if (first > 0) {
    // Only a line clipped at its start needs the division.
    numerator += 2 * first * minor;
    across += minorStep * (numerator / denominator);
    numerator %= denominator;
  }
  int64_t pixel = (major0 + majorStep * first) * (xMajor ? 1 : width_) + across * (xMajor ? width_ : 1);
  const auto step = [&] {
    pixel += majorPitch;
    numerator += 2 * minor;
    if (numerator >= denominator) {
      numerator -= denominator;
      across += minorStep;
      pixel += minorPitch;
    }
  };
  if (!dotted && penWidth_ == 1 && scale_ == 1) {
    // The plots' traces: most lines, and short ones, so kept to the least.
    // Most of a waveform's lines are upright (several samples to a column).
    if (minor == 0) {
      if (across < 0 || across >= minorLimit) return;
      for (int64_t t = first; t <= last; ++t, pixel += majorPitch) bits[pixel] = pen;
      return;
    }
    for (int64_t t = first; t <= last; ++t) {
      if (across >= 0 && across < minorLimit) bits[pixel] = pen;
      step();
    }
    return;
  }
  for (int64_t t = first; t <= last; ++t) {
    const bool onDot = !dotted || ((t / scale_) & 1) == 0;
    if (onDot || paintGaps) {
      const uint32_t color = onDot ? pen : gap;
      // A wider pen adds the neighbours across the line, above or to the left.
      for (int64_t k = 0; k < thickness; ++k) {
        if (across - k >= 0 && across - k < minorLimit) bits[pixel - k * minorBack] = color;
      }
    }
    step();
  }
}

QPainter& Canvas::TextPainter() {
  if (!textPainter_) {
    textPainter_ = std::make_unique<QPainter>(&image_);
    textPainter_->setFont(PlotFont(fontPoints_));
  }
  return *textPainter_;
}

void Canvas::EndText() {
  if (textPainter_) {
    textPainter_->end();
    textPainter_.reset();
  }
}

const Canvas::LaidOutText& Canvas::LaidOut(std::string_view text) {
  // Labels change with the scales; a bound keeps the table small.
  constexpr size_t Limit = 512;
  auto key = std::make_pair(fontPoints_, std::string(text));
  auto found = laidOut_.find(key);
  if (found != laidOut_.end()) return found->second;
  if (laidOut_.size() >= Limit) laidOut_.clear();
  const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QFont font = PlotFont(fontPoints_);
  LaidOutText laidOut{QStaticText(string), QFontMetrics(font).horizontalAdvance(string)};
  laidOut.Text.setTextFormat(Qt::PlainText);
  laidOut.Text.prepare(QTransform(), font);
  return laidOut_.emplace(std::move(key), std::move(laidOut)).first->second;
}

void Canvas::TextOut(int x, int y, std::string_view text) {
  if (noting_) {
    Note(Drawn::Kind::Text, x, y, x, y, text);
    return;
  }
  DrawText(x, y, text);
}

void Canvas::DrawText(int x, int y, std::string_view text) {
  // Glyphs may reach past the advance and above or below the line: taken as
  // changing the whole canvas, which only the measurement windows' marks do
  // outside a backdrop.
  Changed(0, 0, width_, height_);
  QPainter& painter = TextPainter();
  painter.setPen(QColor::fromRgb(Opaque(fontColor_)));
  painter.drawStaticText(x, y, LaidOut(text).Text);
}

int Canvas::TextWidth(std::string_view text) { return LaidOut(text).Width; }

}  // namespace brevanto

namespace brevanto {

void Canvas::Note(Drawn::Kind what, int x1, int y1, int x2, int y2, std::string_view text) {
  noted_.push_back({what, x1, y1, x2, y2, std::string(text), penColor_, penWidth_, penStyle_, brushColor_, brushStyle_,
                    fontPoints_, fontColor_});
}

bool Canvas::CoversCanvas(const Drawn& call) const {
  return call.What == Drawn::Kind::Rectangle && call.Brush == BrushStyle::Solid && std::min(call.X1, call.X2) <= 0 &&
         std::min(call.Y1, call.Y2) <= 0 && std::max(call.X1, call.X2) >= Width() &&
         std::max(call.Y1, call.Y2) >= Height();
}

void Canvas::Draw(const Drawn& call) {
  penColor_ = call.PenColor;
  penWidth_ = call.PenWidth;
  penStyle_ = call.Pen;
  brushColor_ = call.BrushColor;
  brushStyle_ = call.Brush;
  SetFontSize(call.FontPoints);
  fontColor_ = call.FontColor;
  switch (call.What) {
    case Drawn::Kind::Rectangle:
      DrawRectangle(call.X1, call.Y1, call.X2, call.Y2);
      break;
    case Drawn::Kind::Line:
      DrawLine(call.X1, call.Y1, call.X2, call.Y2);
      break;
    case Drawn::Kind::Text:
      DrawText(call.X1, call.Y1, call.Text);
      break;
  }
}

void Canvas::BeginBackdrop() {
  noting_ = true;
  noted_.clear();
}

void Canvas::EndBackdrop() {
  noting_ = false;
  const bool keep = !noted_.empty() && CoversCanvas(noted_.front());
  const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  if (keep && noted_ == backdrop_ && backdropPixels_.size() == pixels) {
    uint32_t* bits = Bits();
    const int64_t x1 = std::max<int64_t>(changedX1_, 0), x2 = std::min<int64_t>(changedX2_, width_);
    const int64_t y1 = std::max<int64_t>(changedY1_, 0), y2 = std::min<int64_t>(changedY2_, height_);
    for (int64_t y = y1; y < y2 && x1 < x2; ++y) {
      const int64_t row = y * width_;
      std::copy(backdropPixels_.data() + row + x1, backdropPixels_.data() + row + x2, bits + row + x1);
    }
  } else {
    // Each call with what it met; then back to what the calls left.
    const Rgb penColor = penColor_, brushColor = brushColor_, fontColor = fontColor_;
    const int penWidth = penWidth_, fontPoints = fontPoints_;
    const PenStyle penStyle = penStyle_;
    const BrushStyle brushStyle = brushStyle_;
    for (const Drawn& call : noted_) Draw(call);
    penColor_ = penColor;
    brushColor_ = brushColor;
    fontColor_ = fontColor;
    penWidth_ = penWidth;
    SetFontSize(fontPoints);
    penStyle_ = penStyle;
    brushStyle_ = brushStyle;
    if (keep) {
      const uint32_t* bits = Bits();
      backdropPixels_.assign(bits, bits + pixels);
      backdrop_.swap(noted_);
    } else {
      backdrop_.clear();
    }
  }
  changedX1_ = changedY1_ = Nowhere;
  changedX2_ = changedY2_ = -Nowhere;
}

}  // namespace brevanto
