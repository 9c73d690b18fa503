/*
 * Holds the averaging state behind the window and the command line. Start and Stop switch the
 * engine's averaging under the engine lock, and the caption and count text are kept as strings for
 * the caller to show. The plot and the CSV each copy the averaged spectra under the lock, then add
 * the display's show switches, colour scheme and device name.
 */
#include "measure/averaging/SpectrumAveraging.h"

#include "engine/Spectrum.h"
#include "measure/LockedCopy.h"
#include "measure/averaging/AveragingPlot.h"

namespace brevanto {

SpectrumAveraging::SpectrumAveraging(const MeasureBench& bench, SharedStamp& stamp, FormatSettings format)
    : MeasureResults(bench, stamp, std::move(format)) {}

void SpectrumAveraging::ToggleStart() {
  // Records whether averaging was on before the toggle; that decides both the action and the new
  // caption.
  bool stopped = false;
  {
    auto lock = engine_.Lock();
    SlotAnalysis& analysis = engine_.State();
    stopped = analysis.AveragingOn;
    if (stopped) {
      StopAveraging(analysis);
    } else {
      StartAveraging(analysis);
    }
  }
  // The stamp is renewed only on Stop, and only after the engine lock has been released.
  if (stopped) RenewStamp();
  startCaption_ = stopped ? "Start" : "Stop";
}

// Stops unconditionally and does not renew the stamp, unlike the Stop button.
void SpectrumAveraging::Close() {
  auto lock = engine_.Lock();
  StopAveraging(engine_.State());
  startCaption_ = "Start";
}

void SpectrumAveraging::SetShowGenerator(bool show) { bench_.Display.AverageShowGenerator = show; }

void SpectrumAveraging::SetShowRecordingDevice(bool show) { bench_.Display.AverageShowRecDev = show; }

void SpectrumAveraging::Refresh() {
  auto lock = engine_.Lock();
  countText_ = std::to_string(engine_.State().AvgCount);
}

AveragedSpectra SpectrumAveraging::Averages() {
  // Only the spectra are copied under the lock; the display settings are read afterwards from the
  // bench.
  AveragedSpectra averages = CopyUnderLock(engine_, CopyAveragedSpectra);
  averages.RecDeviceName = bench_.Recording.RecDeviceName;
  const DisplaySettings& display = bench_.Display;
  averages.ShowGenerator = display.AverageShowGenerator;
  averages.ShowRecordingDevice = display.AverageShowRecDev;
  averages.ColorScheme = display.ColorScheme;
  return averages;
}

void SpectrumAveraging::DrawPlot(Canvas& canvas) {
  const AveragedSpectra averages = Averages();
  // Uses the scheme taken in this same copy, so the plot's colours match the other settings read
  // with it.
  DrawSpecAverLn(canvas, averages, MeasurePlotGraph(averages.ColorScheme));
}

void SpectrumAveraging::SaveCsv(const std::string& path) {
  const AveragedSpectra averages = Averages();
  WriteAverageCsv(path, averages.Rows, averages.RecDeviceName[2], format_);
}

SaveRequest SpectrumAveraging::CsvRequest() { return AverageCsvRequest(stamp_.TestStamp); }

SaveRequest SpectrumAveraging::BitmapRequest() { return AverageBitmapRequest(stamp_.TestStamp); }

std::array<AverageCurve, 4> SpectrumAveraging::Curves() const {
  return AverageCurves(MeasurePlotGraph(bench_.Display.ColorScheme));
}

bool SpectrumAveraging::Running() {
  auto lock = engine_.Lock();
  return engine_.State().AveragingOn;
}

}  // namespace brevanto
