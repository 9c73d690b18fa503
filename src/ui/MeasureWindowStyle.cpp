/*
 * Gives a measurement window its background colour and 11-pixel window font. Also creates labels,
 * buttons and line edits at exact pixel positions in a parent. Labels and edits start from the
 * parent's font, with an optional pixel size and a style.
 */
#include "ui/MeasureWindowStyle.h"

#include <QFont>
#include <QPalette>

#include "ui/WindowFont.h"

namespace brevanto {

QFont PixelFont(const QFont& base, int pixelSize, FontStyle style) {
  QFont font(base);
  // A size of 0 or below keeps the base size. Bold and italic are both set from the style, so
  // Regular clears either one the base had.
  if (pixelSize > 0) font.setPixelSize(pixelSize);
  font.setBold(style == FontStyle::Bold);
  font.setItalic(style == FontStyle::Italic);
  return font;
}

void ApplyMeasureWindowLook(QWidget& window) {
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(0xE3, 0xDB, 0xD5));
  window.setPalette(palette);
  // Without auto-fill, the palette's window colour is not painted behind the widget.
  window.setAutoFillBackground(true);
  QFont font(WindowFontFamily);
  font.setPixelSize(11);
  window.setFont(font);
}

QLabel* PlaceLabel(QWidget* parent, int x, int y, const QString& text, int pixelSize, FontStyle style) {
  auto* label = new QLabel(text, parent);
  label->setFont(PixelFont(parent->font(), pixelSize, style));
  label->move(x, y);
  // Sized after the font is set, so the label fits its text in that font.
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
