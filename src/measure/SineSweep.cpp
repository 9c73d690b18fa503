#include "measure/SineSweep.h"

#include <algorithm>

#include "engine/LoopMarker.h"
#include "graph/GraphState.h"
#include "measure/LockedCopy.h"
#include "measure/SweepGrid.h"
#include "measure/SweepPlot.h"
#include "measure/SweepResults.h"

namespace brevanto {

namespace {

// A block counts as heard after its tone when it starts this long after the
// tone's first frame arrived: time for the loop's filters to settle, and
// for a second loudspeaker a few metres further away.
constexpr int HeardMarginFrames = 882;  // 20 ms
constexpr float IdleFreqL = 10.0f;
constexpr float IdleFreqR = 20.0f;
// "interrupt test", without an article: the question users know.
constexpr char InterruptQuestion[] = "Are you sure you want to interrupt test?";

void ResetTimeScales(SignalState& s) {
  for (int panel = 1; panel <= 2; ++panel) SetPlotScale(s, panel, 1, PlotScale::TimeScale);
}

// Whether the channel's block holds its tone alone: the tone carries at
// least 98% of the block's power (the level is then within 0.1 dB). A
// block that still holds the previous tone, or a gap, fails; a quiet block
// (below -60 dB) tells nothing and passes.
bool HoldsToneAlone(const Block& block, float toneAmp) {
  constexpr double QuietPower = 32.767 * 32.767 / 2;
  double sum = 0, squares = 0;
  for (const int16_t x : block) {
    sum += x;
    squares += static_cast<double>(x) * x;
  }
  const double mean = sum / block.size();
  const double power = squares / block.size() - mean * mean;
  return power < QuietPower || static_cast<double>(toneAmp) * toneAmp / 2 >= 0.98 * power;
}

// The latest block has nothing at the tone (the level floor) on a channel,
// while an earlier point of the sweep heard signal.
bool SilentAmidSignal(const SignalState& s) {
  if (s.ToneAmpL[2] > LevelFloor && s.ToneAmpR[2] > LevelFloor) return false;
  const int points = std::clamp(s.SweepPoints, 0, SweepCapacity);
  for (int i = 0; i < points; ++i) {
    if (s.SweepLevelL[i] >= NoSignalAmplitude || s.SweepLevelR[i] >= NoSignalAmplitude) return true;
  }
  return false;
}

// Ends the sweep, leaving the generator on the frequencies it has when idle.
void EndSweep(SignalState& s) {
  CancelLoopMarker(s.Loop);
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
  SkipUnmeasured(s);
  synced_ = true;
  heard_.fill(false);
  pointTicks_ = 0;
  SendMarker(s);
}

void SineSweep::SendMarker(SignalState& s) {
  breaks_ = s.Loop.Breaks;
  toneBlock_ = SendLoopMarker(s.Loop);
  markerTicks_ = 0;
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
  const Readiness readiness = PointReadiness(s);
  if (readiness == Readiness::Wait) return;
  heard_[std::clamp(s.SweepPoints, 0, SweepCapacity - 1)] = readiness == Readiness::Heard;
  SweepStep(s);
  if (!s.SweepOn) {
    CancelLoopMarker(s.Loop);
    return;
  }
  SkipUnmeasured(s);
  // The new tone starts with the next block generated, or after a marker
  // still on its way.
  const LoopTrack& loop = s.Loop;
  toneBlock_ = loop.PlaybackBlocks;
  if (loop.Marker == LoopMarkerState::Sending || loop.Marker == LoopMarkerState::Listening) {
    toneBlock_ = std::max(toneBlock_, loop.MarkerBlock + LoopMarkerBlocks);
  }
  pointTicks_ = 0;
}

SineSweep::Readiness SineSweep::PointReadiness(SignalState& s) {
  ++pointTicks_;
  if (!synced_) return Readiness::Unheard;
  LoopTrack& loop = s.Loop;
  const bool inFlight = loop.Marker == LoopMarkerState::Sending || loop.Marker == LoopMarkerState::Listening;
  if (!inFlight && loop.Breaks != breaks_) {
    // The offset may have moved since the marker went out (a break while
    // it was on its way counts too): measure it again; the tone resumes
    // after the marker.
    SendMarker(s);
  } else if (loop.Marker == LoopMarkerState::Found) {
    const int64_t first = FirstCaptureBlockHearing(loop, toneBlock_, HeardMarginFrames);
    const int64_t latest = loop.CaptureBlocks - 1;
    if (latest < first) return pointTicks_ > PointWaitTicks ? Readiness::Unheard : Readiness::Wait;
    if (HoldsToneAlone(s.AnalysisL[2], s.ToneAmpL[2]) && HoldsToneAlone(s.AnalysisR[2], s.ToneAmpR[2]) &&
        !SilentAmidSignal(s)) {
      return Readiness::Heard;
    }
    // A block that should hold the new tone alone does not, or is silent
    // where the sweep has heard signal: the sound server shifted the loop
    // or dropped audio without telling (a hidden underrun).
    SendMarker(s);
  } else if (++markerTicks_ > MarkerWaitTicks) {
    // Nothing came back: the rest of the sweep goes at the status timer's pace.
    synced_ = false;
    CancelLoopMarker(loop);
    return Readiness::Unheard;
  }
  return pointTicks_ > PointWaitTicks ? Readiness::Unheard : Readiness::Wait;
}

void SineSweep::SkipUnmeasured(SignalState& s) const {
  if (only_.empty()) return;
  while (s.FreqL < SweepLastHz && std::find(only_.begin(), only_.end(), s.FreqL) == only_.end()) {
    s.FreqL = NextSweepFrequency(s.FreqL);
  }
  s.FreqR = s.FreqL;
}

void SineSweep::MeasureOnly(std::vector<float> frequencies) { only_ = std::move(frequencies); }

SweepCheck SineSweep::Check() {
  auto lock = engine_.Lock();
  return CheckSweep(CopySweepResults(engine_.State()), heard_);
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
  SweepResults sweep = CopyUnderLock(engine_, TakePlottedSweep);
  if (calibration_) CalibrateSweep(sweep, *calibration_);
  DrawSineSweepLn(canvas, sweep, MeasurePlotGraph(sweep.ColorScheme));
}

SweepResults SineSweep::Results() {
  SweepResults sweep = CopyUnderLock(engine_, CopySweepResults);
  if (calibration_) CalibrateSweep(sweep, *calibration_);
  return sweep;
}

void SineSweep::SaveCsv(const std::string& path) { WriteSweepCsv(path, Results(), format_); }

SaveRequest SineSweep::CsvRequest() { return SweepCsvRequest(CurrentTestStamp(engine_)); }

SaveRequest SineSweep::BitmapRequest() { return SweepBitmapRequest(CurrentTestStamp(engine_)); }

bool SineSweep::Running() {
  auto lock = engine_.Lock();
  return engine_.State().SweepOn;
}

}  // namespace brevanto
