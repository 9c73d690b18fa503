#pragma once
// The spectrum averaging window without its window: Start/Stop of the
// running means that the tick folds in, the show switches, the count text,
// the plot and the exports. The command line drives the same object.

#include <array>
#include <string>

#include "measure/MeasureResults.h"
#include "measure/averaging/AveragedSpectra.h"
#include "measure/averaging/AveragingPlot.h"

namespace brevanto {

class SpectrumAveraging final : public MeasureResults {
 public:
  SpectrumAveraging(const MeasureBench& bench, SharedStamp& stamp, FormatSettings format);

  // The Start/Stop button: Start clears the averages, Stop keeps them.
  void ToggleStart();
  // The window closed: averaging never runs behind a closed window.
  void Close();
  void SetShowGenerator(bool show);
  void SetShowRecordingDevice(bool show);
  // The 100 ms refresh while averaging runs: the count of spectra folded in.
  void Refresh();

  void DrawPlot(Canvas& canvas) override;
  void SaveCsv(const std::string& path) override;
  SaveRequest CsvRequest() override;
  SaveRequest BitmapRequest() override;

  // The plot's curves as the legend shows them, in the colour scheme the
  // display has now.
  std::array<AverageCurve, 4> Curves() const;
  int ColorScheme() const { return bench_.Display.ColorScheme; }

  bool Running();
  const std::string& StartCaption() const { return startCaption_; }
  const std::string& CountText() const { return countText_; }

 private:
  AveragedSpectra Averages();

  std::string startCaption_ = "Start";
  std::string countText_ = "0";
};

}  // namespace brevanto
