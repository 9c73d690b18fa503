#pragma once
// What the sine sweep and the spectrum averaging offer their windows and the
// command line alike: a plot of the results as they stand, the results as a
// table, and the File menu's save requests named after the current stamp.

#include <string>

#include "graph/Canvas.h"
#include "measure/ExportFlow.h"

namespace brevanto {

class MeasureResults {
 public:
  virtual ~MeasureResults() = default;

  // Redraws the whole 673 x 428 plot into `canvas`. What it shows is copied
  // under the engine lock and drawn after it.
  virtual void DrawPlot(Canvas& canvas) = 0;
  // Writes the table to `path`; throws FileError naming the path when it
  // cannot be written.
  virtual void SaveCsv(const std::string& path) = 0;
  virtual SaveRequest CsvRequest() = 0;
  virtual SaveRequest BitmapRequest() = 0;
};

}  // namespace brevanto
