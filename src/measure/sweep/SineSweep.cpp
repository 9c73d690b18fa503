#include "measure/sweep/SineSweep.h"

#include <algorithm>

#include "engine/LoopMarker.h"
#include "graph/GraphState.h"
#include "measure/sweep/SweepGrid.h"
#include "measure/sweep/SweepPlot.h"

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

void ResetTimeScales(DisplaySettings& display) {
  for (int panel = 1; panel <= 2; ++panel) SetPlotScale(display, panel, 1, PlotScale::TimeScale);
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
bool SilentAmidSignal(const SweepData& sweep, float toneAmpL, float toneAmpR) {
  if (toneAmpL > LevelFloor && toneAmpR > LevelFloor) return false;
  const int points = std::clamp(sweep.SweepPoints, 0, SweepCapacity);
  for (int i = 0; i < points; ++i) {
    if (sweep.SweepLevelL[i] >= NoSignalAmplitude || sweep.SweepLevelR[i] >= NoSignalAmplitude) return true;
  }
  return false;
}

// Ends the sweep, leaving the generator on the frequencies it has when idle.
void EndSweep(SweepData& sweep, GeneratorState& generator, LoopTrack& loop) {
  CancelLoopMarker(loop);
  sweep.SweepOn = false;
  generator.FreqL = IdleFreqL;
  generator.FreqR = IdleFreqR;
}

}  // namespace

bool SweepStep(SweepData& sweep, GeneratorState& generator, float toneAmpL, float toneAmpR) {
  const int i = sweep.SweepPoints;
  if (i >= SweepCapacity) return false;  // a sweep never gets here; the arrays end
  sweep.SweepLevelL[i] = toneAmpL;
  sweep.SweepLevelR[i] = toneAmpR;
  sweep.SweepFreqL[i] = generator.FreqL;
  sweep.SweepFreqR[i] = generator.FreqR;
  const bool last = generator.FreqL >= SweepLastHz;
  if (last) {
    generator.FreqL = 0.0f;
    sweep.SweepOn = false;
  } else {
    generator.FreqL = NextSweepFrequency(generator.FreqL);
  }
  generator.FreqR = generator.FreqL;
  sweep.SweepPoints = i + 1;
  return last;
}

SineSweep::SineSweep(const MeasureBench& bench, Prompter& prompter, SharedStamp& stamp, FormatSettings format)
    : MeasureResults(bench, stamp, std::move(format)), prompter_(prompter) {}

void SineSweep::ToggleStart() {
  if (Running()) {
    Stop();
  } else {
    Start();
  }
}

void SineSweep::Start() {
  data_.SweepOn = true;
  data_.SweepPoints = 0;
  RenewStamp();
  startCaption_ = "Stop";
  auto lock = engine_.Lock();
  SignalState& s = engine_.State();
  s.FreqL = SweepFirstHz;
  s.FreqR = SweepFirstHz;
  SkipUnmeasured(s);
  synced_ = true;
  heard_.fill(false);
  pointTicks_ = 0;
  deferred_ = false;
  refreshPaced_ = false;
  SendMarker(s.Loop);
}

void SineSweep::SendMarker(LoopTrack& loop) {
  breaks_ = loop.Breaks;
  toneBlock_ = SendLoopMarker(loop);
  markerTicks_ = 0;
}

void SineSweep::Stop() {
  {
    auto lock = engine_.Lock();
    SignalState& s = engine_.State();
    EndSweep(data_, s, s.Loop);
  }
  ResetTimeScales(bench_.Display);
  startCaption_ = "Start";
}

void SineSweep::StatusTick() {
  if (!data_.SweepOn) return;
  auto lock = engine_.Lock();
  SignalState& s = engine_.State();
  frequencyText_ = FormatFixed(s.FreqL, 6, 0, format_);
  // A point stepped on a refresh plays its full step before anything is
  // taken; the refresh takes it then.
  if (refreshPaced_ && refreshesSinceStep_ < RefreshesPerStep) return;
  const Readiness readiness = PointReadiness(s.Loop, s);
  // Deferred only while the tone's block is still on its way back: a point
  // that waits for the marker keeps the status timer's pace, as every
  // point of a loop faster than a tick does.
  deferred_ = readiness == Readiness::Wait && s.Loop.Marker == LoopMarkerState::Found;
  if (readiness != Readiness::Wait) StorePoint(s, readiness == Readiness::Heard, false);
}

bool SineSweep::RefreshTick() {
  if (!data_.SweepOn) return false;
  ++refreshesSinceStep_;
  if (!deferred_ && !(refreshPaced_ && refreshesSinceStep_ >= RefreshesPerStep)) return false;
  auto lock = engine_.Lock();
  SignalState& s = engine_.State();
  // Only a clean block heard after the tone is taken here; breaks, markers
  // and giving up stay the status timer's.
  const LoopTrack& loop = s.Loop;
  if (!synced_ || loop.Marker != LoopMarkerState::Found || loop.Breaks != breaks_) return false;
  if (!ToneBlockArrived(loop) || !HoldsToneCleanly(s)) return false;
  deferred_ = false;
  StorePoint(s, true, true);
  return true;
}

void SineSweep::StorePoint(SignalState& s, bool heard, bool onRefresh) {
  refreshPaced_ = onRefresh;
  refreshesSinceStep_ = 0;
  heard_[std::clamp(data_.SweepPoints, 0, SweepCapacity - 1)] = heard;
  if (SweepStep(data_, s, s.ToneAmpL[2], s.ToneAmpR[2])) ResetTimeScales(bench_.Display);
  if (!data_.SweepOn) {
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

bool SineSweep::ToneBlockArrived(const LoopTrack& loop) const {
  return loop.CaptureBlocks - 1 >= FirstCaptureBlockHearing(loop, toneBlock_, HeardMarginFrames);
}

bool SineSweep::HoldsToneCleanly(const SlotAnalysis& analysis) const {
  const float toneAmpL = analysis.ToneAmpL[2], toneAmpR = analysis.ToneAmpR[2];
  return HoldsToneAlone(analysis.AnalysisL[2], toneAmpL) && HoldsToneAlone(analysis.AnalysisR[2], toneAmpR) &&
         !SilentAmidSignal(data_, toneAmpL, toneAmpR);
}

SineSweep::Readiness SineSweep::PointReadiness(LoopTrack& loop, const SlotAnalysis& analysis) {
  ++pointTicks_;
  if (!synced_) return Readiness::Unheard;
  const bool inFlight = loop.Marker == LoopMarkerState::Sending || loop.Marker == LoopMarkerState::Listening;
  if (!inFlight && loop.Breaks != breaks_) {
    // The offset may have moved since the marker went out (a break while
    // it was on its way counts too): measure it again; the tone resumes
    // after the marker.
    SendMarker(loop);
  } else if (loop.Marker == LoopMarkerState::Found) {
    if (!ToneBlockArrived(loop)) return pointTicks_ > PointWaitTicks ? Readiness::Unheard : Readiness::Wait;
    if (HoldsToneCleanly(analysis)) return Readiness::Heard;
    // A block that should hold the new tone alone does not, or is silent
    // where the sweep has heard signal: the sound server shifted the loop
    // or dropped audio without telling (a hidden underrun).
    SendMarker(loop);
  } else if (++markerTicks_ > MarkerWaitTicks) {
    // Nothing came back: the rest of the sweep goes at the status timer's pace.
    synced_ = false;
    CancelLoopMarker(loop);
    return Readiness::Unheard;
  }
  return pointTicks_ > PointWaitTicks ? Readiness::Unheard : Readiness::Wait;
}

void SineSweep::SkipUnmeasured(GeneratorState& generator) const {
  if (only_.empty()) return;
  while (generator.FreqL < SweepLastHz && std::find(only_.begin(), only_.end(), generator.FreqL) == only_.end()) {
    generator.FreqL = NextSweepFrequency(generator.FreqL);
  }
  generator.FreqR = generator.FreqL;
}

void SineSweep::MeasureOnly(std::vector<float> frequencies) { only_ = std::move(frequencies); }

SweepCheck SineSweep::Check() { return CheckSweep(CopySweepResults(data_), heard_); }

void SineSweep::IdleTick() { startCaption_ = "Start"; }

bool SineSweep::CloseQuery() {
  // The question is asked without the lock: the tick must go on meanwhile.
  if (Running() && !prompter_.Confirm(InterruptQuestion)) return false;
  Close();
  return true;
}

void SineSweep::Close() {
  {
    auto lock = engine_.Lock();
    SignalState& s = engine_.State();
    EndSweep(data_, s, s.Loop);
  }
  startCaption_ = "Start";
}

SweepResults SineSweep::Named(SweepResults sweep) const {
  sweep.PlaybackDeviceName = bench_.Playback.PlaybackDeviceName;
  sweep.RecordingDeviceName = bench_.Recording.RecDeviceName[2];
  sweep.ColorScheme = bench_.Display.ColorScheme;
  return sweep;
}

SweepResults SineSweep::Results() {
  SweepResults sweep = Named(CopySweepResults(data_));
  if (calibration_) CalibrateSweep(sweep, *calibration_);
  return sweep;
}

void SineSweep::DrawPlot(Canvas& canvas) {
  SweepResults sweep = Named(TakePlottedSweep(data_));
  if (calibration_) CalibrateSweep(sweep, *calibration_);
  DrawSineSweepLn(canvas, sweep, MeasurePlotGraph(sweep.ColorScheme));
}

void SineSweep::SaveCsv(const std::string& path) { WriteSweepCsv(path, Results(), format_); }

SaveRequest SineSweep::CsvRequest() { return SweepCsvRequest(stamp_.TestStamp); }

SaveRequest SineSweep::BitmapRequest() { return SweepBitmapRequest(stamp_.TestStamp); }

bool SineSweep::Running() { return data_.SweepOn; }

}  // namespace brevanto
