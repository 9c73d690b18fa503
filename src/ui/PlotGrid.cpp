#include "ui/PlotGrid.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {
constexpr int Gap = 6;
// Below this share of its width a plot's labels no longer read.
constexpr int LeastWidthPercent = 50;
}  // namespace

int CanvasScaleFor(const QWidget& widget) {
  return std::max(1, static_cast<int>(std::ceil(widget.devicePixelRatioF() - 0.01)));
}

PlotGrid::PlotGrid(int count, QSize natural, QWidget* parent)
    : QWidget(parent), natural_(natural), images_(static_cast<size_t>(count)) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void PlotGrid::SetImage(size_t index, const QImage& image) {
  images_.at(index) = image;
  update(CellRect(index));
}

int PlotGrid::ColumnsFor(int width) const { return width >= 2 * natural_.width() + Gap ? 2 : 1; }

int PlotGrid::Columns() const { return ColumnsFor(width()); }

QSize PlotGrid::CellSizeFor(int width) const {
  const int columns = ColumnsFor(width);
  const int least = natural_.width() * LeastWidthPercent / 100;
  const int w = std::clamp((width - (columns - 1) * Gap) / columns, least, natural_.width());
  return {w, w * natural_.height() / natural_.width()};
}

int PlotGrid::heightForWidth(int width) const {
  const int columns = ColumnsFor(width);
  const int rows = (static_cast<int>(images_.size()) + columns - 1) / columns;
  return rows * CellSizeFor(width).height() + (rows - 1) * Gap;
}

QSize PlotGrid::sizeHint() const {
  const int w = 2 * natural_.width() + Gap;
  return {w, heightForWidth(w)};
}

QSize PlotGrid::minimumSizeHint() const {
  const int w = natural_.width() * LeastWidthPercent / 100;
  return {w, CellSizeFor(w).height()};
}

QRect PlotGrid::CellRect(size_t index) const {
  const int columns = Columns();
  const QSize cell = CellSizeFor(width());
  const int i = static_cast<int>(index);
  return {QPoint((i % columns) * (cell.width() + Gap), (i / columns) * (cell.height() + Gap)), cell};
}

void PlotGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The rows grow or shrink with the width; a scroll area round the grid
  // takes the new height from here.
  const int height = heightForWidth(event->size().width());
  if (minimumHeight() != height) setMinimumHeight(height);
}

void PlotGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (size_t i = 0; i < images_.size(); ++i) {
    if (!images_[i].isNull()) painter.drawImage(CellRect(i), images_[i]);
  }
}

}  // namespace brevanto
