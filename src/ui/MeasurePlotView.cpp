/*
 * A label that shows either its plain canvas or a second canvas drawn at a screen scale. The
 * second canvas is rebuilt only when a different scale is asked for.
 */
#include "ui/MeasurePlotView.h"

#include <QPixmap>

namespace brevanto {

MeasurePlotView::MeasurePlotView(QWidget* parent) : QLabel(parent) {
  setGeometry(0, 0, MeasureImageWidth, MeasureImageHeight);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void MeasurePlotView::ShowCanvas() { setPixmap(QPixmap::fromImage(canvas_.Image())); }

Canvas& MeasurePlotView::SharpCanvas(int scale) {
  if (!sharp_ || sharp_->Scale() != scale)
    sharp_ = std::make_unique<Canvas>(MeasureImageWidth, MeasureImageHeight, scale);
  return *sharp_;
}

// Expects SharpCanvas to have been called first, since sharp_ is empty until then.
void MeasurePlotView::ShowSharpCanvas() { setPixmap(QPixmap::fromImage(sharp_->Image())); }

}  // namespace brevanto
