#include "measure/SineSweep.h"

#include "graph/GraphState.h"
#include "measure/LockedCopy.h"
#include "measure/SweepGrid.h"
#include "measure/SweepPlot.h"
#include "measure/SweepResults.h"

namespace brevanto {

namespace {

constexpr float IdleFreqL = 10.0f;
constexpr float IdleFreqR = 20.0f;
// "interrupt test", without an article: the question users know.
constexpr char InterruptQuestion[] = "Are you sure you want to interrupt test?";

void ResetTimeScales(SignalState& s) {
  for (int panel = 1; panel <= 2; ++panel) SetPlotScale(s, panel, 1, PlotScale::TimeScale);
}

// Ends the sweep, leaving the generator on the frequencies it has when idle.
void EndSweep(SignalState& s) {
  s.SweepOn = false;
  s.FreqL = IdleFreqL;
  s.FreqR = IdleFreqR;
}

}  // namespace

void SweepStep(SignalState& s) {
  const int i = s.SweepPoints;
  if (i >= SweepCapacity) return;  // a sweep never gets here; the arrays end
  s.SweepLevelL[i] = s.ToneAmpL[2];
  s.SweepLevelR[i] = s.ToneAmpR[2];
  s.SweepFreqL[i] = s.FreqL;
  s.SweepFreqR[i] = s.FreqR;
  if (s.FreqL >= SweepLastHz) {
    s.FreqL = 0.0f;
    ResetTimeScales(s);
    s.SweepOn = false;
  } else {
    s.FreqL = NextSweepFrequency(s.FreqL);
  }
  s.FreqR = s.FreqL;
  s.SweepPoints = i + 1;
}

SineSweep::SineSweep(Engine& engine, Prompter& prompter, StampSource stamp, FormatSettings format)
    : MeasureResults(engine, std::move(stamp), std::move(format)), prompter_(prompter) {}

void SineSweep::ToggleStart() {
  if (Running()) {
    Stop();
  } else {
    Start();
  }
}

void SineSweep::Start() {
  auto lock = engine_.Lock();
  SignalState& s = engine_.State();
  s.SweepOn = true;
  s.FreqL = SweepFirstHz;
  s.FreqR = SweepFirstHz;
  s.SweepPoints = 0;
  RenewStamp(s);
  startCaption_ = "Stop";
}

void SineSweep::Stop() {
  auto lock = engine_.Lock();
  SignalState& s = engine_.State();
  EndSweep(s);
  ResetTimeScales(s);
  startCaption_ = "Start";
}

void SineSweep::StatusTick() {
  auto lock = engine_.Lock();
  SignalState& s = engine_.State();
  if (!s.SweepOn) return;
  frequencyText_ = FormatFixed(s.FreqL, 6, 0, format_);
  SweepStep(s);
}

void SineSweep::IdleTick() { startCaption_ = "Start"; }

bool SineSweep::CloseQuery() {
  // The question is asked without the lock: the tick must go on meanwhile.
  if (Running() && !prompter_.Confirm(InterruptQuestion)) return false;
  Close();
  return true;
}

void SineSweep::Close() {
  auto lock = engine_.Lock();
  EndSweep(engine_.State());
  startCaption_ = "Start";
}

void SineSweep::DrawPlot(Canvas& canvas) {
  const SweepResults sweep = CopyUnderLock(engine_, TakePlottedSweep);
  DrawSineSweepLn(canvas, sweep, MeasurePlotGraph(sweep.ColorScheme));
}

void SineSweep::SaveCsv(const std::string& path) {
  WriteSweepCsv(path, CopyUnderLock(engine_, CopySweepResults), format_);
}

SaveRequest SineSweep::CsvRequest() { return SweepCsvRequest(CurrentTestStamp(engine_)); }

SaveRequest SineSweep::BitmapRequest() { return SweepBitmapRequest(CurrentTestStamp(engine_)); }

bool SineSweep::Running() {
  auto lock = engine_.Lock();
  return engine_.State().SweepOn;
}

}  // namespace brevanto
