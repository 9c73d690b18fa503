/*
 * A label sized to the test image, aligned top-left, that shows its canvas's image as a pixmap on
 * request.
 */
#include "ui/TestPlotView.h"

#include <QPixmap>

namespace brevanto {

TestPlotView::TestPlotView(QWidget* parent) : QLabel(parent) {
  setGeometry(0, 0, TestImageWidth, TestImageHeight);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TestPlotView::ShowCanvas() { setPixmap(QPixmap::fromImage(canvas_.Image())); }

}  // namespace brevanto
