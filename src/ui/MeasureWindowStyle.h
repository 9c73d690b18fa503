#pragma once
// The look the measurement windows share: their background and font, fixed
// client sizes, placement over the main window, and the small widgets they
// all place at exact pixel positions.

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace brevanto {

// Background #E3DBD5 and Tahoma 11 px (or the closest font the system has).
void ApplyMeasureWindowLook(QWidget& window);

// Centres `window` over `owner`, or over the screen when there is none.
void CentreOver(QWidget& window, const QWidget* owner);

enum class FontStyle { Regular, Bold, Italic };

// `base` in `style`, `pixelSize` pixels high (0 keeps the base's size).
QFont PixelFont(const QFont& base, int pixelSize, FontStyle style = FontStyle::Regular);

QLabel* PlaceLabel(QWidget* parent, int x, int y, const QString& text, int pixelSize = 0,
                   FontStyle style = FontStyle::Regular);
QPushButton* PlaceButton(QWidget* parent, int x, int y, int w, int h, const QString& text, const QString& hint);
QLineEdit* PlaceEdit(QWidget* parent, int x, int y, int w, int h, const QString& text, int pixelSize = 0,
                     FontStyle style = FontStyle::Regular);

}  // namespace brevanto
