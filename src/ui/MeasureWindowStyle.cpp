#include "ui/MeasureWindowStyle.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

namespace brevanto {

QFont PixelFont(const QFont& base, int pixelSize, FontStyle style) {
  QFont font(base);
  if (pixelSize > 0) font.setPixelSize(pixelSize);
  font.setBold(style == FontStyle::Bold);
  font.setItalic(style == FontStyle::Italic);
  return font;
}

void ApplyMeasureWindowLook(QWidget& window) {
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(0xE3, 0xDB, 0xD5));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  QFont font("Tahoma");
  font.setPixelSize(11);
  window.setFont(font);
}

void CentreOver(QWidget& window, const QWidget* owner) {
  QRect area;
  if (owner && owner->isVisible()) {
    area = owner->frameGeometry();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  if (area.isEmpty()) return;
  const QSize size = window.frameGeometry().size();
  window.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

QLabel* PlaceLabel(QWidget* parent, int x, int y, const QString& text, int pixelSize, FontStyle style) {
  auto* label = new QLabel(text, parent);
  label->setFont(PixelFont(parent->font(), pixelSize, style));
  label->move(x, y);
  label->adjustSize();
  return label;
}

QPushButton* PlaceButton(QWidget* parent, int x, int y, int w, int h, const QString& text, const QString& hint) {
  auto* button = new QPushButton(text, parent);
  button->setGeometry(x, y, w, h);
  button->setToolTip(hint);
  return button;
}

QLineEdit* PlaceEdit(QWidget* parent, int x, int y, int w, int h, const QString& text, int pixelSize, FontStyle style) {
  auto* edit = new QLineEdit(text, parent);
  edit->setFont(PixelFont(parent->font(), pixelSize, style));
  edit->setGeometry(x, y, w, h);
  return edit;
}

}  // namespace brevanto
