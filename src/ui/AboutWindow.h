#pragma once
// The About box: a banner drawn by the program, the product title with a
// grey shadow and an OK button.

#include <QDialog>

namespace brevanto {

class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  explicit AboutWindow(QWidget* parent = nullptr);
};

// The 403 x 89 banner across the top of the About box.
QPixmap DrawAboutBanner();

}  // namespace brevanto
