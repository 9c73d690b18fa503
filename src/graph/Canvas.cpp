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
  return image_;
}

Rgb Canvas::Pixel(int x, int y) {
  EndText();
  return image_.pixel(x * scale_, y * scale_) & 0xFFFFFFu;
}

void Canvas::SetFontSize(int points) {
  if (points == fontPoints_) return;
  fontPoints_ = points;
  if (textPainter_) textPainter_->setFont(PlotFont(fontPoints_));
}

uint32_t* Canvas::Bits() {
  EndText();
  // bits() also detaches the image from any copy handed out by Image().
  return reinterpret_cast<uint32_t*>(image_.bits());
}

void Canvas::FillRow(uint32_t* bits, int y, int x1, int x2, uint32_t argb) const {
  x1 = std::max(x1, 0);
  x2 = std::min(x2, width_);
  if (y < 0 || y >= height_ || x1 >= x2) return;
  uint32_t* row = bits + static_cast<size_t>(y) * width_;
  std::fill(row + x1, row + x2, argb);
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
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
  // At scale, a unit's pixel (x, y) is the block from (x, y) * scale: the
  // line runs along the blocks' near edge in its direction and through
  // their last pixel across it, widening up or left from there, so it
  // covers the blocks of its pixels at scale 1.
  const int64_t x0 = int64_t{penX_} * scale_, y0 = int64_t{penY_} * scale_;
  const int64_t dx = (int64_t{toX} - penX_) * scale_, dy = (int64_t{toY} - penY_) * scale_;
  penX_ = toX;
  penY_ = toY;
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
  int64_t numerator = 2 * first * minor + steps;
  int64_t across = minor0 + minorStep * (numerator / denominator);
  numerator %= denominator;
  int64_t pixel = (major0 + majorStep * first) * (xMajor ? 1 : width_) + across * (xMajor ? width_ : 1);
  const bool plain = !dotted && penWidth_ == 1 && scale_ == 1;
  // Pixels across the line: the pen's width at scale.
  const int64_t thickness = int64_t{penWidth_} * scale_;
  for (int64_t t = first; t <= last; ++t) {
    if (plain) {
      if (across >= 0 && across < minorLimit) bits[pixel] = pen;
    } else {
      const bool onDot = !dotted || ((t / scale_) & 1) == 0;
      if (onDot || paintGaps) {
        const uint32_t color = onDot ? pen : gap;
        // A wider pen adds the neighbours across the line, above or to the left.
        for (int64_t k = 0; k < thickness; ++k) {
          if (across - k >= 0 && across - k < minorLimit) bits[pixel - k * minorBack] = color;
        }
      }
    }
    pixel += majorPitch;
    numerator += 2 * minor;
    if (numerator >= denominator) {
      numerator -= denominator;
      across += minorStep;
      pixel += minorPitch;
    }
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
  QPainter& painter = TextPainter();
  painter.setPen(QColor::fromRgb(Opaque(fontColor_)));
  painter.drawStaticText(x, y, LaidOut(text).Text);
}

int Canvas::TextWidth(std::string_view text) { return LaidOut(text).Width; }

}  // namespace brevanto
