#include "ui/PlotImageView.h"

#include <QPainter>
#include <cstring>

namespace brevanto {

void PlotImageView::SetImage(const QImage& image) {
  const bool sameShape = image_.size() == image.size() && image_.format() == image.format() &&
                         image_.bytesPerLine() == image.bytesPerLine();
  if (sameShape && !image.isNull()) {
    // Into the buffer the view already owns: no allocation, nothing shared.
    std::memcpy(image_.bits(), image.constBits(), static_cast<size_t>(image.sizeInBytes()));
  } else {
    image_ = image.copy();
  }
  update();
}

void PlotImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (image_.isNull())
    painter.fillRect(rect(), Qt::black);
  else
    painter.drawImage(0, 0, image_);
}

}  // namespace brevanto
