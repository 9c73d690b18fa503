#pragma once
// A column of plot pictures for a window that may be narrower than they are:
// two to a row where both fit at their own size, one to a row otherwise,
// each shrunk to the width it has (never enlarged) with its proportions
// kept. The grid is as tall as its rows, so a scroll area round it scrolls
// the rows that do not fit.

#include <QImage>
#include <QWidget>
#include <vector>

namespace brevanto {

// The scale of a canvas drawn for `widget`'s screen: its device pixel ratio,
// rounded up to whole image pixels per unit.
int CanvasScaleFor(const QWidget& widget);

class PlotGrid final : public QWidget {
  Q_OBJECT
 public:
  // Room for `count` pictures of `natural` size (device-independent pixels).
  PlotGrid(int count, QSize natural, QWidget* parent = nullptr);

  // Shows `image` as picture `index`; its device pixel ratio gives its size
  // on screen, so a picture drawn at 2x stays sharp on a 2x screen.
  void SetImage(size_t index, const QImage& image);
  const QImage& Image(size_t index) const { return images_.at(index); }
  // Where picture `index` is drawn, in the grid's coordinates.
  QRect CellRect(size_t index) const;
  int Columns() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int ColumnsFor(int width) const;
  QSize CellSizeFor(int width) const;

  QSize natural_;
  std::vector<QImage> images_;
};

}  // namespace brevanto
