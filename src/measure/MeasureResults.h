#pragma once
// What the sine sweep and the spectrum averaging share and offer their
// windows and the command line alike: the stamp of the default export names,
// renewed when the window is shown, a plot of the results as they stand, the
// results as a table, and the File menu's save requests named after the
// current stamp.

#include <string>
#include <utility>

#include "files/NumberFormat.h"
#include "graph/Canvas.h"
#include "measure/ExportFlow.h"
#include "measure/MeasureBench.h"
#include "measure/StampSource.h"

namespace brevanto {

class MeasureResults {
 public:
  virtual ~MeasureResults() = default;

  // The window was shown (it draws the results first): the default export
  // names get a new stamp.
  void Show() { RenewStamp(); }

  // Redraws the whole 673 x 428 plot into `canvas`. What it shows is copied
  // under the engine lock and drawn after it.
  virtual void DrawPlot(Canvas& canvas) = 0;
  // Writes the table to `path`; throws FileError naming the path when it
  // cannot be written.
  virtual void SaveCsv(const std::string& path) = 0;
  virtual SaveRequest CsvRequest() = 0;
  virtual SaveRequest BitmapRequest() = 0;

 protected:
  MeasureResults(const MeasureBench& bench, SharedStamp& stamp, FormatSettings format)
      : bench_(bench), engine_(bench.Engine), format_(std::move(format)), stamp_(stamp) {}

  void RenewStamp() { stamp_.Renew(); }

  const MeasureBench bench_;
  Engine& engine_;
  const FormatSettings format_;
  SharedStamp& stamp_;
};

}  // namespace brevanto
