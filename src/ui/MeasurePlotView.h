#pragma once
// The plot picture of the sweep and averaging windows: an off-screen canvas
// that the plot routines draw into, shown by a label. The canvas keeps the
// picture as last drawn, which is what the bitmap export saves.

#include <QLabel>
#include <memory>

#include "graph/Canvas.h"
#include "graph/GraphState.h"

namespace brevanto {

class MeasurePlotView final : public QLabel {
 public:
  explicit MeasurePlotView(QWidget* parent);
  Canvas& GetCanvas() { return canvas_; }
  // Shows what was last drawn into the canvas.
  void ShowCanvas();
  // A screen of device pixel ratio 2 or more shows a second canvas drawn at
  // its scale; the canvas above stays the picture the exports save.
  Canvas& SharpCanvas(int scale);
  void ShowSharpCanvas();

 private:
  Canvas canvas_{MeasureImageWidth, MeasureImageHeight};
  std::unique_ptr<Canvas> sharp_;
};

}  // namespace brevanto
