/*
 * Draws the pictures of the microphone localization window with QPainter. PictureWidget keeps a
 * painter function and calls it on each paint event with an antialiased painter and its own size,
 * so every Paint function scales its drawing to the rectangle it was placed in. The loudspeaker
 * and pulse are drawn facing right and mirrored by Face for the left side, between save and
 * restore so the mirror never reaches later drawing.
 */
#include "measure/localization/LocalizationPictures.h"

#include <array>

#include <QPainterPath>

#include "ui/MeasureWindowStyle.h"

namespace brevanto {

namespace {

// Paired by index: column c shows TableCelsius[c] above TableSpeed[c], so both arrays must keep
// the same length, which sets the column count.
constexpr std::array<int, 13> TableCelsius = {-25, -20, -15, -10, -5, 0, 5, 10, 15, 20, 25, 30, 35};
constexpr std::array<int, 13> TableSpeed = {316, 319, 322, 325, 328, 331, 334, 337, 340, 343, 346, 349, 352};

// The pictures are drawn facing right; facing left mirrors them.
void Face(QPainter& p, const QSize& size, Facing facing) {
  if (facing == Facing::Right) return;
  // Translating and then flipping maps x to width - x, so in a 48-pixel widget a line at x = 6
  // lands at 42.
  p.translate(size.width(), 0);
  p.scale(-1, 1);
}

}  // namespace

PictureWidget::PictureWidget(QWidget* parent, const QRect& place, Painter paint)
    : QWidget(parent), paint_(std::move(paint)) {
  setGeometry(place);
}

void PictureWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paint_(p, size());
}

void PaintVelocityTable(QPainter& p, const QSize& size) {
  const int headerWidth = 59;
  const int rows = 2;
  // One pixel is kept back so the last line, at rows * rowHeight, stays inside. In the window's
  // 605 by 41 box, rowHeight = 40 / 2 = 20 and cellWidth = (604 - 59) / 13 ≈ 41.9.
  const int rowHeight = (size.height() - 1) / rows;
  const double cellWidth = double(size.width() - 1 - headerWidth) / TableCelsius.size();
  p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  p.fillRect(QRect(0, 0, headerWidth, rows * rowHeight), QColor(0xF0, 0xEA, 0xE4));
  p.setPen(QPen(Qt::black, 1));
  // Without antialiasing, 1-pixel grid lines fall on whole pixels instead of blurring across two.
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int r = 0; r <= rows; ++r) p.drawLine(0, r * rowHeight, size.width() - 1, r * rowHeight);
  p.drawLine(0, 0, 0, rows * rowHeight);
  // The <= draws one more line than there are columns. Each x is rounded from c * cellWidth rather
  // than summed, so rounding never drifts; c = 13 gives 59 + 545 = 604, the right edge.
  for (size_t c = 0; c <= TableCelsius.size(); ++c) {
    const int x = headerWidth + int(c * cellWidth + 0.5);
    p.drawLine(x, 0, x, rows * rowHeight);
  }
  p.setFont(PixelFont(p.font(), 11, FontStyle::Bold));
  p.drawText(QRect(0, 0, headerWidth, rowHeight), Qt::AlignCenter, QString::fromUtf8("T (\u00B0C)"));
  p.drawText(QRect(0, rowHeight, headerWidth, rowHeight), Qt::AlignCenter, "C (m/s)");
  p.setFont(PixelFont(p.font(), 11));
  for (size_t c = 0; c < TableCelsius.size(); ++c) {
    const int x = headerWidth + int(c * cellWidth + 0.5);
    const int w = int(cellWidth + 0.5);
    p.drawText(QRect(x, 0, w, rowHeight), Qt::AlignCenter, QString::number(TableCelsius[c]));
    p.drawText(QRect(x, rowHeight, w, rowHeight), Qt::AlignCenter, QString::number(TableSpeed[c]));
  }
}

void PaintFormula(QPainter& p, const QSize& size) {
  // The numerator sits above middle and the "2" below it, with the fraction bar drawn at middle.
  const int middle = size.height() / 2;
  p.setPen(Qt::black);
  p.setFont(PixelFont(p.font(), 20, FontStyle::Italic));
  p.drawText(QRect(0, 0, 44, size.height()), Qt::AlignVCenter | Qt::AlignLeft, "X =");
  p.drawText(QRect(44, 0, size.width() - 44, middle - 1), Qt::AlignHCenter | Qt::AlignBottom,
             QString::fromUtf8("c \u00B7 \u0394t"));
  p.drawText(QRect(44, middle + 2, size.width() - 44, middle - 2), Qt::AlignHCenter | Qt::AlignTop, "2");
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(QPointF(48, middle + 0.5), QPointF(size.width() - 6, middle + 0.5));
}

void PaintDelayUnit(QPainter& p, const QSize& size) {
  p.setPen(Qt::black);
  p.setFont(PixelFont(p.font(), 13, FontStyle::Bold));
  p.drawText(QRect(QPoint(0, 0), size), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8("\u0394t, ms"));
}

void PaintSpeaker(QPainter& p, const QSize& size, Facing facing) {
  p.save();
  Face(p, size, facing);
  const double h = size.height();
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(QColor(0x40, 0x40, 0x48));
  p.drawRect(QRectF(6, h * 0.33, 12, h * 0.34));
  QPainterPath cone;
  cone.moveTo(18, h * 0.33);
  cone.lineTo(36, h * 0.1);
  cone.lineTo(36, h * 0.9);
  cone.lineTo(18, h * 0.67);
  cone.closeSubpath();
  p.setBrush(QColor(0x70, 0x70, 0x7C));
  p.drawPath(cone);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x30, 0x60, 0xC0), 1.5));
  for (int i = 0; i < 2; ++i) {
    const double r = 6 + 5 * i;
    // Qt counts arc angles in sixteenths of a degree: each wave spans -50 to +50 degrees around
    // the rightward axis, radii 6 and 11, centred on the cone's mouth.
    p.drawArc(QRectF(34 - r, h / 2 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
  }
  p.restore();
}

void PaintPulse(QPainter& p, const QSize& size, Facing facing) {
  p.save();
  Face(p, size, facing);
  const double w = size.width();
  const double base = size.height() * 0.45;
  p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
  p.drawLine(QPointF(4, base), QPointF(w * 0.4, base));
  // A square pulse 22 pixels high, from 0.4 to 0.5 of the width: 25.6 to 32 in a 64-pixel box.
  p.drawLine(QPointF(w * 0.4, base), QPointF(w * 0.4, base - 22));
  p.drawLine(QPointF(w * 0.4, base - 22), QPointF(w * 0.5, base - 22));
  p.drawLine(QPointF(w * 0.5, base - 22), QPointF(w * 0.5, base));
  p.drawLine(QPointF(w * 0.5, base), QPointF(w - 8, base));
  const double arrowY = base + 12;
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(QPointF(8, arrowY), QPointF(w - 6, arrowY));
  p.drawLine(QPointF(w - 6, arrowY), QPointF(w - 13, arrowY - 4));
  p.drawLine(QPointF(w - 6, arrowY), QPointF(w - 13, arrowY + 4));
  p.restore();
}

void PaintMicrophone(QPainter& p, const QSize& size) {
  const double w = size.width();
  const double h = size.height();
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(QColor(0x50, 0x50, 0x58));
  p.drawRoundedRect(QRectF(w / 2 - 7, 4, 14, h * 0.5), 7, 7);
  p.setBrush(Qt::NoBrush);
  // Start 180 and span 180 degrees give the lower half ellipse, the holder around the capsule.
  p.drawArc(QRectF(w / 2 - 12, h * 0.2, 24, h * 0.45), 180 * 16, 180 * 16);
  p.drawLine(QPointF(w / 2, h * 0.65), QPointF(w / 2, h * 0.85));
  p.drawLine(QPointF(w / 2 - 9, h * 0.85), QPointF(w / 2 + 9, h * 0.85));
}

}  // namespace brevanto
