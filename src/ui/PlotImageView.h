#pragma once
// Shows one finished plot image, copied in one piece, so the screen never
// shows a plot half drawn.
//
// The view keeps pixels of its own rather than a shared copy of the
// caller's image: a shared copy would make the caller's next drawing detach
// (allocate and copy) its whole image on every refresh.

#include <QImage>
#include <QWidget>

namespace brevanto {

class PlotImageView : public QWidget {
  Q_OBJECT
 public:
  explicit PlotImageView(QWidget* parent = nullptr) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
  // Copies the image's pixels into the view's own buffer and repaints.
  void SetImage(const QImage& image);
  const QImage& Image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace brevanto
