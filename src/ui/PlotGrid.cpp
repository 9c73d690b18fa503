/*
 * Lays out a fixed number of plot images in one or two columns of equal cells, scaled from a
 * natural size. It reports its height for a width, so a scroll area can scroll it, and it paints
 * the images and pinned markers. Pointer and click positions are mapped back to natural-size
 * units, so readouts and pins stay on the same plot point as the grid resizes. A resize that
 * changes the drawing scale calls the redraw hook once per change.
 */
#include "ui/PlotGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {
// Pixels between neighbouring cells, both across and down.
constexpr int Gap = 6;
// Below this share of its width a plot's labels no longer read.
constexpr int LeastWidthPercent = 50;
// Two a row from this share of their width on: a wide window shows more
// plots at once rather than one very large one.
constexpr int PairWidthPercent = 75;
}  // namespace

int CanvasScaleFor(const QWidget& widget) {
  // The 0.01 keeps a ratio a hair over a whole number at that number. Example: 2.004 gives 2,
  // while 1.25 gives 2.
  return std::max(1, static_cast<int>(std::ceil(widget.devicePixelRatioF() - 0.01)));
}

QSize PlotScrollArea::sizeHint() const {
  if (!widget()) return QScrollArea::sizeHint();
  const QSize grid = widget()->sizeHint();
  const int frame = 2 * frameWidth();
  // Adds the vertical scroll bar's width so two columns still fit once rows overflow. Caps the
  // height at 700 so a long grid does not ask for a very tall window.
  return {grid.width() + frame + verticalScrollBar()->sizeHint().width(), std::min(grid.height() + frame, 700)};
}

PlotGrid::PlotGrid(int count, QSize natural, QWidget* parent)
    : QWidget(parent),
      natural_(natural),
      images_(static_cast<size_t>(count)),
      hover_(new PointerReadout(*this, [this](QPoint pos) {
        // Text is empty when no readout is set or the pointer is not over a cell.
        size_t index = 0;
        QPoint at;
        return readout_ && PointAt(pos, index, at) ? readout_(index, at) : std::string();
      })) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

bool PlotGrid::PointAt(QPoint pos, size_t& index, QPoint& at) const {
  for (size_t i = 0; i < images_.size(); ++i) {
    const QRect cell = CellRect(i);
    // Skipping zero-width cells keeps the scaling below from dividing by zero.
    if (!cell.contains(pos) || cell.width() <= 0) continue;
    index = i;
    // Example: natural 400x300 shown in a 600x450 cell; a point 300 px from the cell's left maps
    // to x = 300*400/600 = 200.
    at = QPoint((pos.x() - cell.left()) * natural_.width() / cell.width(),
                (pos.y() - cell.top()) * natural_.height() / cell.height());
    return true;
  }
  return false;
}

QPoint PlotGrid::WidgetPoint(size_t index, QPoint at) const {
  const QRect cell = CellRect(index);
  // The inverse of PointAt: picture units scaled up to the cell and offset to its corner.
  return cell.topLeft() + QPoint(at.x() * cell.width() / natural_.width(), at.y() * cell.height() / natural_.height());
}

void PlotGrid::mousePressEvent(QMouseEvent* event) {
  size_t index = 0;
  QPoint at;
  if (event->button() != Qt::LeftButton || !readout_ || !PointAt(event->position().toPoint(), index, at)) {
    return QWidget::mousePressEvent(event);
  }
  // A click within 4 picture units (Manhattan distance) of a pin on the same picture removes that
  // pin.
  const auto near = std::find_if(pins_.begin(), pins_.end(),
                                 [&](const Pin& p) { return p.Index == index && (p.At - at).manhattanLength() <= 4; });
  if (near != pins_.end()) {
    pins_.erase(near);
  } else if (!readout_(index, at).empty()) {
    pins_.push_back({index, at});
  }
  update();
}

void PlotGrid::ClearPins() {
  pins_.clear();
  update();
}

void PlotGrid::SetImage(size_t index, const QImage& image) {
  images_.at(index) = image;
  update(CellRect(index));
}

int PlotGrid::ColumnsFor(int width) const {
  // Example: natural width 400 gives 300 per picture at 75%, so two columns start at 2*300+6 = 606
  // px.
  return width >= 2 * (natural_.width() * PairWidthPercent / 100) + Gap ? 2 : 1;
}

int PlotGrid::Columns() const { return ColumnsFor(width()); }

QSize PlotGrid::CellSizeFor(int width) const {
  const int columns = ColumnsFor(width);
  const int least = natural_.width() * LeastWidthPercent / 100;
  // Cells never shrink below half the natural width, even if that makes them wider than the
  // widget. The height keeps the natural proportions; for 400x300 at w 300 it is 225.
  const int w = std::max((width - (columns - 1) * Gap) / columns, least);
  return {w, w * natural_.height() / natural_.width()};
}

int PlotGrid::PictureScale() const {
  const double widened = static_cast<double>(CellSizeFor(width()).width()) / natural_.width();
  // Example: pixel ratio 1 with 600-wide cells for a natural width of 400 gives ceil(1.5 - 0.01) =
  // 2.
  const int scale = static_cast<int>(std::ceil(devicePixelRatioF() * std::max(1.0, widened) - 0.01));
  // The result is never below the screen's whole scale and is held between 1 and 8.
  return std::clamp(std::max(scale, CanvasScaleFor(*this)), 1, 8);
}

int PlotGrid::heightForWidth(int width) const {
  const int columns = ColumnsFor(width);
  // Rows round up: 5 pictures in 2 columns take 3 rows, with one gap between each pair of rows.
  const int rows = (static_cast<int>(images_.size()) + columns - 1) / columns;
  return rows * CellSizeFor(width).height() + (rows - 1) * Gap;
}

QSize PlotGrid::sizeHint() const {
  // Asks for two natural-size pictures side by side.
  const int w = 2 * natural_.width() + Gap;
  return {w, heightForWidth(w)};
}

QSize PlotGrid::minimumSizeHint() const {
  // One cell at the least width.
  const int w = natural_.width() * LeastWidthPercent / 100;
  return {w, CellSizeFor(w).height()};
}

QRect PlotGrid::CellRect(size_t index) const {
  const int columns = Columns();
  const QSize cell = CellSizeFor(width());
  const int i = static_cast<int>(index);
  // Cells fill left to right, then down: with 2 columns, index 3 sits in column 1 of row 1.
  return {QPoint((i % columns) * (cell.width() + Gap), (i / columns) * (cell.height() + Gap)), cell};
}

void PlotGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The rows grow or shrink with the width; a scroll area round the grid
  // takes the new height from here.
  const int height = heightForWidth(event->size().width());
  // Compared first, so a resize that keeps the same height does not set it again.
  if (minimumHeight() != height) setMinimumHeight(height);
  const int scale = PictureScale();
  // drawnScale_ starts at 0, so the first resize after a redraw hook is set always calls it.
  if (redraw_ && scale != drawnScale_) {
    drawnScale_ = scale;
    redraw_();
  }
}

void PlotGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Images are scaled to their cells, so smooth scaling keeps the plot lines from breaking up.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (size_t i = 0; i < images_.size(); ++i) {
    // Null images leave their cells blank.
    if (!images_[i].isNull()) painter.drawImage(CellRect(i), images_[i]);
  }
  // Pinned markers: a cross and what the plot reads there, on a pale box.
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Pin& pin : pins_) {
    const std::string text = readout_ ? readout_(pin.Index, pin.At) : "";
    // A pin whose point now reads nothing is skipped in painting but stays in pins_.
    if (text.empty()) continue;
    const QPoint p = WidgetPoint(pin.Index, pin.At);
    painter.setPen(QPen(QColor(0xD0, 0x00, 0x00), 2));
    painter.drawLine(p - QPoint(5, 5), p + QPoint(5, 5));
    painter.drawLine(p + QPoint(-5, 5), p + QPoint(5, -5));
    const QString label = QString::fromStdString(text);
    QRect box = painter.fontMetrics().boundingRect(label).adjusted(-3, -1, 3, 1);
    // The box sits just above and to the right of the cross.
    box.moveTopLeft(p + QPoint(8, -box.height() - 2));
    painter.fillRect(box, QColor(0xFF, 0xFF, 0xE0));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter, label);
  }
}

}  // namespace brevanto
