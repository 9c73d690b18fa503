/*
 * Runs the spectrum averaging that lives in the engine's shared signal state. Each action takes
 * the engine lock, then turns averaging on or off, sets a show switch or reads the count, and
 * keeps the button caption and count text that the window shows. The plot and the CSV both go
 * through Averages. It copies the running means under the lock and then adds the recording
 * devices' names from the bench.
 */
#include "measure/SpectrumAveraging.h"

#include "engine/Spectrum.h"
#include "measure/AveragePlot.h"
#include "measure/LockedCopy.h"

namespace brevanto {

SpectrumAveraging::SpectrumAveraging(const MeasureBench& bench, StampSource stamp, FormatSettings format)
    : MeasureResults(bench, std::move(stamp), std::move(format)) {}

void SpectrumAveraging::ToggleStart() {
  auto lock = engine_.Lock();
  SignalState& s = engine_.State();
  // A stop renews the shared stamp, so exports made after the run get a new default name. A start
  // leaves the stamp as it is.
  if (s.AveragingOn) {
    StopAveraging(s);
    RenewStamp(s);
    startCaption_ = "Start";
  } else {
    StartAveraging(s);
    startCaption_ = "Stop";
  }
}

void SpectrumAveraging::Close() {
  auto lock = engine_.Lock();
  StopAveraging(engine_.State());
  startCaption_ = "Start";
}

void SpectrumAveraging::SetShowGenerator(bool show) {
  auto lock = engine_.Lock();
  engine_.State().AverageShowGenerator = show;
}

void SpectrumAveraging::SetShowRecordingDevice(bool show) {
  auto lock = engine_.Lock();
  engine_.State().AverageShowRecDev = show;
}

// The count is turned into text here, under the lock, so the window and the command line read a
// copy and never touch the state.
void SpectrumAveraging::Refresh() {
  auto lock = engine_.Lock();
  countText_ = std::to_string(engine_.State().AvgCount);
}

AveragedSpectra SpectrumAveraging::Averages() {
  // The copy is taken under the lock because the tick folds new spectra into the means. The copy
  // carries no device names, so they are added afterwards from the bench.
  AveragedSpectra averages = CopyUnderLock(engine_, CopyAveragedSpectra);
  averages.RecDeviceName = bench_.Recording.RecDeviceName;
  return averages;
}

void SpectrumAveraging::DrawPlot(Canvas& canvas) {
  const AveragedSpectra averages = Averages();
  DrawSpecAverLn(canvas, averages, MeasurePlotGraph(averages.ColorScheme));
}

void SpectrumAveraging::SaveCsv(const std::string& path) {
  const AveragedSpectra averages = Averages();
  // Only slot 2's device name goes into the table, as the header of both device columns.
  WriteAverageCsv(path, averages.Rows, averages.RecDeviceName[2], format_);
}

SaveRequest SpectrumAveraging::CsvRequest() { return AverageCsvRequest(CurrentTestStamp(engine_)); }

SaveRequest SpectrumAveraging::BitmapRequest() { return AverageBitmapRequest(CurrentTestStamp(engine_)); }

bool SpectrumAveraging::Running() {
  auto lock = engine_.Lock();
  return engine_.State().AveragingOn;
}

}  // namespace brevanto
