#pragma once
// Shows a plot image that its owner draws on the window thread. The view
// paints straight from that image: nothing is copied or shared between
// refreshes, so the next drawing neither allocates nor copies. The screen
// never shows a plot half drawn, since drawing and painting both run on the
// window thread and a paint comes only after the drawing returned.

#include <QImage>
#include <QWidget>

namespace brevanto {

class PlotImageView : public QWidget {
  Q_OBJECT
 public:
  explicit PlotImageView(QWidget* parent = nullptr) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
  // Shows `image` from now on; it must outlive the view or the next Show.
  void Show(const QImage& image);
  const QImage* Shown() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage* image_ = nullptr;
};

}  // namespace brevanto
