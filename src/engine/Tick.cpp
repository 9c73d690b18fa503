#include "engine/Tick.h"

#include "engine/Generator.h"
#include "engine/Measurements.h"
#include "engine/Spectrum.h"

namespace brevanto {

namespace {

constexpr uint16_t TicksPerBlock = 5;  // 5 x 20 ms = one 100 ms block

void AppendEach(SignalState& s, RecorderPort* recorder, bool recorded, RecordSource source,
                int slot, const BlockList& blocks) {
  if (!recorder || !s.Recording || !recorded) return;
  for (int n = 0; n < blocks.Count; ++n) recorder->AppendRecordBlock(s, source, slot, blocks.Index[n]);
}

BlockList RefillPlayback(SignalState& s, PlaybackPort* playback) {
  if (!playback || !s.PlaybackOpen) return {};
  return playback->RefillPlayback(s);
}

// Without a playback device to pace it, the generator makes one block per
// five ticks so that panel 1 keeps moving.
BlockList MakeDisplayBlock(SignalState& s) {
  BlockList made;
  if (!s.GeneratorOn || s.PlaybackOpen || s.TickPhase != 0) return made;
  GenerateBlock(s, 0);
  CalcSpectrum(s, 1);
  CalcToneLevels(s, 1);
  made.Add(0);
  return made;
}

BlockList CheckCapture(SignalState& s, CapturePort* capture, int slot) {
  if (!capture || !s.RecDeviceOpen[slot]) return {};
  return capture->CheckCaptureBuffers(s, slot);
}

}  // namespace

void TickProc(SignalState& s, const TickPorts& ports) {
  const BlockList refilled = RefillPlayback(s, ports.Playback);
  AppendEach(s, ports.Recorder, s.RecSourceGenerator, RecordSource::Generator, 1, refilled);
  const BlockList made = MakeDisplayBlock(s);
  AppendEach(s, ports.Recorder, s.RecSourceGenerator, RecordSource::Generator, 1, made);
  const BlockList captured1 = CheckCapture(s, ports.Capture, 1);
  AppendEach(s, ports.Recorder, s.RecSourceDev1, RecordSource::Capture, 1, captured1);
  const BlockList captured2 = CheckCapture(s, ports.Capture, 2);
  AppendEach(s, ports.Recorder, s.RecSourceDev2, RecordSource::Capture, 2, captured2);
  if (++s.TickPhase >= TicksPerBlock) s.TickPhase = 0;
}

}  // namespace brevanto
