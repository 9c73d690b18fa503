#include "measure/sweep/SineSweep.h"

#include <algorithm>

#include "engine/LoopMarker.h"
#include "engine/Measurements.h"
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
  CancelPlannedTone(loop);
  sweep.SweepOn = false;
  generator.FreqL = IdleFreqL;
  generator.FreqR = IdleFreqR;
}

}  // namespace

// Stores point SweepPoints; false when the arrays are full, which a sweep
// never reaches.
bool KeepPoint(SweepData& sweep, float freqL, float freqR, float toneAmpL, float toneAmpR) {
  const int i = sweep.SweepPoints;
  if (i >= SweepCapacity) return false;
  sweep.SweepLevelL[i] = toneAmpL;
  sweep.SweepLevelR[i] = toneAmpR;
  sweep.SweepFreqL[i] = freqL;
  sweep.SweepFreqR[i] = freqR;
  sweep.SweepPoints = i + 1;
  return true;
}

bool SweepStep(SweepData& sweep, GeneratorState& generator, float toneAmpL, float toneAmpR) {
  if (!KeepPoint(sweep, generator.FreqL, generator.FreqR, toneAmpL, toneAmpR)) return false;
  const bool last = generator.FreqL >= SweepLastHz;
  if (last) {
    generator.FreqL = 0.0f;
    sweep.SweepOn = false;
  } else {
    generator.FreqL = NextSweepFrequency(generator.FreqL);
  }
  generator.FreqR = generator.FreqL;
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
  ahead_ = false;
  tones_.clear();
  CancelPlannedTone(s.Loop);
  SendMarker(s.Loop);
}

void SineSweep::SendMarker(LoopTrack& loop) {
  breaks_ = loop.Breaks;
  toneBlock_ = SendLoopMarker(loop);
  markerTicks_ = 0;
}

void SineSweep::Stop() {
  ahead_ = false;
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
  if (ahead_) {
    // The refresh takes the points; this only times the waits.
    ++pointTicks_;
    if (s.Loop.Marker == LoopMarkerState::Sending || s.Loop.Marker == LoopMarkerState::Listening) ++markerTicks_;
    return;
  }
  const Readiness readiness = PointReadiness(s.Loop, s);
  if (readiness != Readiness::Wait) {
    StorePoint(s, readiness == Readiness::Heard);
  } else if (s.Loop.Marker == LoopMarkerState::Found) {
    // The tone's block is still on its way back: a loop slower than a step.
    // A point that waits for the marker keeps the status timer's pace, as
    // every point of a loop faster than a step does.
    RunAhead(s.FreqL);
  }
}

void SineSweep::RunAhead(float hz) {
  ahead_ = true;
  tones_ = {{hz, toneBlock_, -1}};
  tried_ = -1;
  triedL_ = triedR_ = LevelFloor;
}

bool SineSweep::RefreshTick() {
  if (!data_.SweepOn || !ahead_) return false;
  Tone tone{};
  {
    auto lock = engine_.Lock();
    SignalState& s = engine_.State();
    if (GiveUpOldest(s)) return true;
    if (!FollowLoop(s)) return false;
    PlanNextTone(s.Loop);
    if (!TakeCandidate(s)) return false;
    tone = tones_.front();
  }
  const float toneAmpL = ToneAmplitudeAt(takenL_, tone.Hz), toneAmpR = ToneAmplitudeAt(takenR_, tone.Hz);
  triedL_ = toneAmpL;
  triedR_ = toneAmpR;
  // A block with a glitch leaves the point to a later block of its tone.
  if (!HoldsToneCleanly(takenL_, takenR_, toneAmpL, toneAmpR)) return false;
  if (KeepOldest(toneAmpL, toneAmpR, true).Hz >= SweepLastHz) {
    auto lock = engine_.Lock();
    EndAhead(engine_.State());
  }
  return true;
}

bool SineSweep::GiveUpOldest(SignalState& s) {
  if (pointTicks_ <= PointWaitTicks) return false;
  const float hz = KeepOldest(triedL_, triedR_, false).Hz;
  if (hz >= SweepLastHz) {
    EndAhead(s);
  } else if (tones_.empty()) {
    // The tone after it was not planned yet (the marker is on its way): it
    // starts now.
    StartTone(s, NextMeasured(hz));
  }
  return true;
}

bool SineSweep::FollowLoop(SignalState& s) {
  LoopTrack& loop = s.Loop;
  if (loop.Marker == LoopMarkerState::Sending || loop.Marker == LoopMarkerState::Listening) {
    if (markerTicks_ <= MarkerWaitTicks) return false;
    // Nothing came back: the rest of the sweep goes at the status timer's
    // pace, from the oldest point, whose tone plays.
    synced_ = false;
    ahead_ = false;
    CancelLoopMarker(loop);
    return false;
  }
  if (loop.Marker == LoopMarkerState::Found && loop.Breaks == breaks_) return true;
  // The offset may have moved since the marker went out (a break while it
  // was on its way counts too).
  PlayAgain(s);
  return false;
}

void SineSweep::PlanNextTone(LoopTrack& loop) {
  const Tone playing = tones_.back();
  // One change planned at a time, once the tone before it has started.
  if (playing.End >= 0 || loop.PlaybackBlocks <= playing.First) return;
  const int64_t end = std::max(playing.First + ToneBlocks, loop.PlaybackBlocks);
  tones_.back().End = end;
  // After the last tone, silence.
  const float next = NextMeasured(playing.Hz);
  PlanTone(loop, end, next);
  if (next > 0) tones_.push_back({next, end, -1});
}

bool SineSweep::TakeCandidate(SignalState& s) {
  const LoopTrack& loop = s.Loop;
  const Tone& oldest = tones_.front();
  if (oldest.End < 0) return false;
  const int64_t latest = loop.CaptureBlocks - 1;
  if (latest > LastCaptureBlockBefore(loop, oldest.End, HeardMarginFrames)) {
    // Every block of the tone has gone by without one that holds it alone:
    // the loop shifted or dropped audio without telling.
    PlayAgain(s);
    return false;
  }
  if (latest < FirstCaptureBlockHearing(loop, oldest.First, HeardMarginFrames) || latest == tried_) return false;
  tried_ = latest;
  takenL_ = s.AnalysisL[2];
  takenR_ = s.AnalysisR[2];
  return true;
}

SineSweep::Tone SineSweep::KeepOldest(float toneAmpL, float toneAmpR, bool heard) {
  const Tone oldest = tones_.front();
  tones_.pop_front();
  heard_[std::clamp(data_.SweepPoints, 0, SweepCapacity - 1)] = heard;
  KeepPoint(data_, oldest.Hz, oldest.Hz, toneAmpL, toneAmpR);
  pointTicks_ = 0;
  tried_ = -1;
  triedL_ = triedR_ = LevelFloor;
  return oldest;
}

void SineSweep::EndAhead(SignalState& s) {
  // As the status timer's last step: the generator silent, the time
  // scales back.
  ahead_ = false;
  data_.SweepOn = false;
  CancelPlannedTone(s.Loop);
  CancelLoopMarker(s.Loop);
  s.FreqL = 0.0f;
  s.FreqR = 0.0f;
  ResetTimeScales(bench_.Display);
}

void SineSweep::PlayAgain(SignalState& s) {
  const float hz = tones_.front().Hz;
  tones_.clear();
  CancelPlannedTone(s.Loop);
  SendMarker(s.Loop);
  StartTone(s, hz);
  tried_ = -1;
}

void SineSweep::StartTone(SignalState& s, float hz) {
  s.FreqL = hz;
  s.FreqR = hz;
  // The tone starts with the next block generated, or after a marker still
  // on its way.
  const LoopTrack& loop = s.Loop;
  toneBlock_ = loop.PlaybackBlocks;
  if (loop.Marker == LoopMarkerState::Sending || loop.Marker == LoopMarkerState::Listening) {
    toneBlock_ = std::max(toneBlock_, loop.MarkerBlock + LoopMarkerBlocks);
  }
  tones_ = {{hz, toneBlock_, -1}};
}

void SineSweep::StorePoint(SignalState& s, bool heard) {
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

bool SineSweep::HoldsToneCleanly(const Block& left, const Block& right, float toneAmpL, float toneAmpR) const {
  return HoldsToneAlone(left, toneAmpL) && HoldsToneAlone(right, toneAmpR) &&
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
    if (HoldsToneCleanly(analysis.AnalysisL[2], analysis.AnalysisR[2], analysis.ToneAmpL[2], analysis.ToneAmpR[2])) {
      return Readiness::Heard;
    }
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

float SineSweep::NextMeasured(float hz) const {
  if (hz >= SweepLastHz) return 0.0f;
  float next = NextSweepFrequency(hz);
  while (!only_.empty() && next < SweepLastHz && std::find(only_.begin(), only_.end(), next) == only_.end()) {
    next = NextSweepFrequency(next);
  }
  return next;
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
  ahead_ = false;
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
