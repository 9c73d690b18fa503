#pragma once
// A column of plot pictures for a window that may be narrower or wider than
// they are: two to a row where both fit at 75% of their own size or more,
// one to a row otherwise, each shrunk or widened to the width it has with its proportions
// kept. The grid is as tall as its rows, so a scroll area round it scrolls
// the rows that do not fit. A widened picture is drawn again at a larger
// scale (PictureScale), so it stays as sharp as the screen shows it.

#include <QImage>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/PointerReadout.h"

namespace brevanto {

// The scale of a canvas drawn for `widget`'s screen: its device pixel ratio,
// rounded up to whole image pixels per unit.
int CanvasScaleFor(const QWidget& widget);

// A scroll area round a grid that asks for the grid's whole width (a plain
// one asks for a few lines' worth), so a window opens wide enough for two
// plots a row where the screen has room.
class PlotScrollArea final : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize sizeHint() const override;
};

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
  // The canvas scale the pictures are to be drawn at for their cells: the
  // screen's pixel ratio, times as much more as a cell is wider than the
  // pictures' own size (at least 1, at most 8).
  int PictureScale() const;
  // Called when a resize changes PictureScale, to draw the pictures again.
  void SetRedraw(std::function<void()> redraw) { redraw_ = std::move(redraw); }

  // What the point `at` (in the pictures' units) of picture `index` reads,
  // shown in a label that follows the pointer; empty where it reads nothing.
  using Readout = std::function<std::string(size_t index, QPoint at)>;
  void SetReadout(Readout readout) { readout_ = std::move(readout); }
  // The label's text while the pointer is over a picture, else empty.
  QString HoverText() const { return hover_->Text(); }
  // A click pins a marker with its reading; a click on a pinned marker
  // takes it off again.
  struct Pin {
    size_t Index;
    QPoint At;  // in the pictures' units
  };
  const std::vector<Pin>& Pins() const { return pins_; }
  void ClearPins();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // The picture under `pos` and the point there in its units, if any.
  bool PointAt(QPoint pos, size_t& index, QPoint& at) const;
  QPoint WidgetPoint(size_t index, QPoint at) const;
  int ColumnsFor(int width) const;
  QSize CellSizeFor(int width) const;

  QSize natural_;
  std::vector<QImage> images_;
  Readout readout_;
  std::function<void()> redraw_;
  int drawnScale_ = 0;  // PictureScale when redraw_ was last called
  PointerReadout* hover_;
  std::vector<Pin> pins_;
};

}  // namespace brevanto
