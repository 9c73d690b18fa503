/*
 * Builds the About box. DrawAboutBanner paints a pixmap with a vertical gradient, two plotted
 * traces and a rule along the bottom. The dialog's constructor puts that pixmap in a label across
 * the top and lays two copies of the title over it, the grey one first, to make a drop shadow. An
 * OK button accepts the dialog.
 */
#include "ui/AboutWindow.h"

#include <cmath>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace brevanto {

namespace {

// Makes a fixed 138 x 18 title at (x, y). Its background is transparent, so the banner and the
// label beneath it show through. The text colour is set through the palette's WindowText role.
QLabel* TitleLabel(QWidget* parent, const QColor& color, int x, int y) {
  auto* label = new QLabel("Brevanto 2.0", parent);
  QFont font("DejaVu Sans");
  font.setPixelSize(16);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setGeometry(x, y, 138, 18);
  return label;
}

}  // namespace

QPixmap DrawAboutBanner() {
  QPixmap banner(403, 89);
  QPainter p(&banner);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 89);
  sky.setColorAt(0, QColor(0xF4, 0xEF, 0xEA));
  sky.setColorAt(1, QColor(0xC9, 0xBD, 0xB2));
  p.fillRect(banner.rect(), sky);
  // Two traces, as on the analyser panels: a sine and a decaying burst.
  QPainterPath sine, burst;
  // x runs from 0 to 403 inclusive, so both traces reach the right edge, and the first point
  // starts each path with moveTo. At x = 0 the sine sits at y = 50 and the burst at y = 56.
  for (int x = 0; x <= 403; ++x) {
    const double y1 = 50 + 18 * std::sin(x * 0.06);
    const double y2 = 56 + 26 * std::exp(-x / 140.0) * std::sin(x * 0.23);
    if (x == 0) {
      sine.moveTo(x, y1);
      burst.moveTo(x, y2);
    } else {
      sine.lineTo(x, y1);
      burst.lineTo(x, y2);
    }
  }
  p.setPen(QPen(QColor(0xB4, 0xB4, 0x00), 2));
  p.drawPath(sine);
  p.setPen(QPen(QColor(0x00, 0x96, 0x00), 2));
  p.drawPath(burst);
  p.setPen(QColor(0x80, 0x78, 0x70));
  p.drawLine(0, 88, 403, 88);
  return banner;
}

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(402, 226);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0xE3, 0xDB, 0xD5));
  setPalette(palette);
  setAutoFillBackground(true);

  auto* banner = new QLabel(this);
  banner->setPixmap(DrawAboutBanner());
  // Placed at x = -1, the 403-wide pixmap covers columns -1 to 401, which spans the 402-wide
  // dialog with no gap at either side.
  banner->setGeometry(-1, 0, 403, 89);
  // The shadow first, then the title one pixel up and left over it.
  TitleLabel(this, QColor(0x80, 0x80, 0x80), 237, 37);
  TitleLabel(this, Qt::black, 236, 36);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("BitBtnClose");
  ok->setGeometry(164, 184, 73, 25);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace brevanto
