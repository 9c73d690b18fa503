#include "ui/MeasurePlotView.h"

#include <QPixmap>

namespace brevanto {

MeasurePlotView::MeasurePlotView(QWidget* parent) : QLabel(parent) {
  setGeometry(0, 0, MeasureImageWidth, MeasureImageHeight);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void MeasurePlotView::ShowCanvas() { setPixmap(QPixmap::fromImage(canvas_.Image())); }

}  // namespace brevanto
