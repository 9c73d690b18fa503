#include "ui/StatusPictures.h"

#include <array>

#include <QPainter>

namespace brevanto {

namespace {

QPixmap Blank() {
  QPixmap pixmap(StatusPictureSize, StatusPictureSize);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A round lamp with a dark rim; `lit` adds a highlight so an "on" lamp reads
// as lit even in grey.
QPixmap Lamp(const QColor& fill, bool lit) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
  p.setBrush(fill);
  p.drawEllipse(QRectF(2.5, 2.5, 17, 17));
  if (lit) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(QRectF(6, 5.5, 6, 4.5));
  }
  return pixmap;
}

QPixmap RecorderUnavailable() {
  QPixmap pixmap = Lamp(QColor(0xC8, 0xC8, 0xC8), false);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x70, 0x70, 0x70), 2.2));
  p.drawLine(QPointF(5.5, 16.5), QPointF(16.5, 5.5));
  return pixmap;
}

QPixmap RecorderReady() {
  // A dark red ring around a dim core: armed, not recording.
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xA0, 0x10, 0x10), 2.5));
  p.setBrush(QColor(0xF0, 0xC8, 0xC8));
  p.drawEllipse(QRectF(3, 3, 16, 16));
  return pixmap;
}

}  // namespace

const QPixmap& StatusPixmap(StatusPicture picture) {
  static const std::array<QPixmap, 6> pictures{
      Blank(),
      Lamp(QColor(0x20, 0xD0, 0x30), true),   // DeviceOn
      Lamp(QColor(0x50, 0x58, 0x50), false),  // DeviceOff
      RecorderReady(),
      Lamp(QColor(0xFF, 0x20, 0x20), true),  // RecorderRunning
      RecorderUnavailable(),
  };
  return pictures[static_cast<size_t>(picture)];
}

}  // namespace brevanto
