#pragma once
// Shows one finished plot image, copied in one piece, so the screen never
// shows a plot half drawn.

#include <QImage>
#include <QWidget>

namespace brevanto {

class PlotImageView : public QWidget {
  Q_OBJECT
 public:
  explicit PlotImageView(QWidget* parent = nullptr) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
  void SetImage(const QImage& image);
  const QImage& Image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace brevanto
