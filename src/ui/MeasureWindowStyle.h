#pragma once
// The look the measurement windows share: their background and font, fixed
// client sizes, and the small widgets they all place at exact pixel positions.

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace brevanto {

// Background #E3DBD5 and the window font at 11 px.
void ApplyMeasureWindowLook(QWidget& window);

enum class FontStyle { Regular, Bold, Italic };

// `base` in `style`, `pixelSize` pixels high (0 keeps the base's size).
QFont PixelFont(const QFont& base, int pixelSize, FontStyle style = FontStyle::Regular);

QLabel* PlaceLabel(QWidget* parent, int x, int y, const QString& text, int pixelSize = 0,
                   FontStyle style = FontStyle::Regular);
QPushButton* PlaceButton(QWidget* parent, int x, int y, int w, int h, const QString& text, const QString& hint);
QLineEdit* PlaceEdit(QWidget* parent, int x, int y, int w, int h, const QString& text, int pixelSize = 0,
                     FontStyle style = FontStyle::Regular);

}  // namespace brevanto
