/*
 * Keeps a pointer to the caller's image and paints it at the top-left corner, or fills the view
 * with black while there is no image or it is null.
 */
#include "ui/PlotImageView.h"

#include <QPainter>

namespace brevanto {

void PlotImageView::Show(const QImage& image) {
  image_ = &image;
  update();
}

void PlotImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!image_ || image_->isNull())
    painter.fillRect(rect(), Qt::black);
  else
    painter.drawImage(0, 0, *image_);
}

}  // namespace brevanto
