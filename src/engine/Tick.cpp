#include "engine/Tick.h"

#include "engine/Blocks.h"
#include "engine/Generator.h"
#include "engine/LoopMarker.h"
#include "engine/Measurements.h"
#include "engine/Spectrum.h"
#include "engine/StimulusTap.h"

namespace brevanto {

namespace {

constexpr uint16_t TicksPerBlock = 5;  // 5 x 20 ms = one 100 ms block

// Where a block comes from: generator block `Index` (slot 1), or capture
// buffer `Index` of recording slot `Slot`.
struct BlockOrigin {
  RecordSource Source;
  int Slot;
  int Index;
};

const int16_t* Samples(const SignalState& s, const BlockOrigin& from) {
  return from.Source == RecordSource::Generator ? GeneratorBlock(s, from.Index)
                                                : CaptureBuffer(s, from.Slot, from.Index);
}

bool IsRecorded(const SignalState& s, const BlockOrigin& from) {
  if (!s.Recording) return false;
  if (from.Source == RecordSource::Generator) return s.RecSourceGenerator;
  return from.Slot == 1 ? s.RecSourceDev1 : s.RecSourceDev2;
}

// The one road of every block into a slot: its samples into the slot's
// analysis buffers, its spectrum (folded into the averages while they run),
// its tone levels, then its append when its source is being recorded. The
// append comes before a capture buffer goes back to its device, which may
// start filling it again at once.
void TakeBlock(SignalState& s, RecorderPort* recorder, const BlockOrigin& from) {
  const int16_t* samples = Samples(s, from);
  CopyToAnalysis(s, from.Slot, samples);
  CalcSpectrum(s, from.Slot);
  CalcToneLevels(s, from.Slot, s.FreqL, s.FreqR);
  if (recorder && IsRecorded(s, from)) recorder->AppendRecordBlock(s, {from.Source, from.Slot, from.Index, samples});
}

// Without a playback device to pace it, the generator makes one block per
// five ticks so that panel 1 keeps moving.
void MakeDisplayBlock(SignalState& s, const TickPorts& ports) {
  if (!s.GeneratorOn || s.PlaybackOpen || s.TickPhase != 0) return;
  FillGeneratorBlock(s, 0);
  TakeBlock(s, ports.Recorder, {RecordSource::Generator, 1, 0});
}

}  // namespace

BlockList RefillPlayback(SignalState& s, const TickPorts& ports) {
  if (!ports.Playback || !s.PlaybackOpen) return {};
  const BlockList finished = ports.Playback->FinishedPlaybackBlocks(s);
  for (int n = 0; n < finished.Count; ++n) {
    const int b = finished.Index[n];
    NoteStimulusPlayed(s.Tap, b, *ports.Playback);
    TakePlannedTone(s.Loop, s);
    if (!FillStimulusBlock(s.Tap, b, GeneratorBlock(s, b))) FillGeneratorBlock(s, b);
    NumberPlaybackBlock(s.Loop, GeneratorBlock(s, b));
    ports.Playback->WritePlaybackBlock(s, b);
    TakeBlock(s, ports.Recorder, {RecordSource::Generator, 1, b});
  }
  return finished;
}

BlockList CheckCaptureBuffers(SignalState& s, const TickPorts& ports, int slot) {
  if (!ports.Capture || !s.RecDeviceOpen[slot]) return {};
  const BlockList full = ports.Capture->FullCaptureBuffers(s, slot);
  for (int n = 0; n < full.Count; ++n) {
    const int b = full.Index[n];
    if (slot == 2) NumberCaptureBlock(s.Loop, CaptureBuffer(s, slot, b));
    TakeBlock(s, ports.Recorder, {RecordSource::Capture, slot, b});
    KeepCapturedBlock(s.Tap, slot, b, CaptureBuffer(s, slot, b), *ports.Capture);
    ports.Capture->QueueCaptureBuffer(s, slot, b);
  }
  return full;
}

bool TickMayWait(const SignalState& s, const TickPorts& ports) {
  bool any = false;
  if (s.PlaybackOpen) {
    if (!ports.Playback || !ports.Playback->HasTickSlack()) return false;
    any = true;
  }
  for (int slot = 1; slot <= 2; ++slot) {
    if (!s.RecDeviceOpen[slot]) continue;
    if (!ports.Capture || !ports.Capture->HasTickSlack(slot)) return false;
    any = true;
  }
  return any;
}

void GenerateBlock(SignalState& s, int b) {
  FillGeneratorBlock(s, b);
  CopyToAnalysis(s, 1, GeneratorBlock(s, b));
}

void QueueFirstPlaybackBlocks(SignalState& s, PlaybackPort& port) {
  s.PhaseL = 0;
  s.PhaseR = 0;
  RestartPlaybackCount(s.Loop);
  for (int b = 0; b < 2; ++b) {
    GenerateBlock(s, b);
    NumberPlaybackBlock(s.Loop, GeneratorBlock(s, b));
    port.WritePlaybackBlock(s, b);
  }
}

void TickProc(SignalState& s, const TickPorts& ports, TickSpan span) {
  if (span == TickSpan::WholeBlock) s.TickPhase = 0;
  RefillPlayback(s, ports);
  MakeDisplayBlock(s, ports);
  CheckCaptureBuffers(s, ports, 1);
  CheckCaptureBuffers(s, ports, 2);
  WatchLoopBreaks(s.Loop, s, ports);
  if (++s.TickPhase >= TicksPerBlock) s.TickPhase = 0;
}

}  // namespace brevanto
