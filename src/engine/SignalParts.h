#pragma once
// The parts of the signal state, the tick's shared record, each a record of
// its own, so that code which reads or writes one part takes that part
// alone. Everything here is touched by the tick; whoever else touches it
// holds the engine lock (Engine::Lock), except where a part says otherwise.

#include <array>
#include <cstdint>
#include <random>

#include "engine/CaptureHistory.h"
#include "engine/SignalFormat.h"

namespace brevanto {

// The generator's waveform. None only until start-up chooses sine; a block
// made then keeps what it held.
enum class GeneratorMode { None, Sine, Noise, Pulses };

// The generator's settings and the two blocks it makes. The settings are
// written by the UI thread (the controls, the measurements, the command
// line); the generator advances the phases, draws the noise and writes the
// blocks on the tick, and on the UI thread while a playback device opens.
struct GeneratorState {
  std::array<int16_t, 2 * BlockSamplesConst> GenBuffer{};  // blocks 0 and 1

  float FreqL = 0, FreqR = 0;
  // Radians, kept in [0, 2 pi) by the generator, in double precision so
  // that blocks join without a click however long it runs.
  double PhaseL = 0, PhaseR = 0;
  // Set through SetGeneratorMode only, so that one mode holds at a time.
  GeneratorMode Mode() const { return generatorMode_; }
  bool SineMode() const { return generatorMode_ == GeneratorMode::Sine; }
  bool NoiseMode() const { return generatorMode_ == GeneratorMode::Noise; }
  bool PulseMode() const { return generatorMode_ == GeneratorMode::Pulses; }
  int32_t PulseShift = 0;
  int32_t PulseWidthL = 0, PulseWidthR = 0;
  bool GeneratorOn = false;
  std::mt19937 NoiseRng{};  // seeded once at start-up from the clock

 private:
  friend void SetGeneratorMode(GeneratorState& g, GeneratorMode mode);
  GeneratorMode generatorMode_ = GeneratorMode::None;
};

inline void SetGeneratorMode(GeneratorState& g, GeneratorMode mode) { g.generatorMode_ = mode; }

// What the tick makes of each slot's blocks: the latest block split into
// its channels, its spectrum and its levels at the generator frequencies
// (all of a slot's belong to the same block), and the running means of the
// spectra while averaging runs. Written by the tick (and slot 1's block
// while a playback device opens); averaging is started and stopped by the
// UI thread.
struct SlotAnalysis {
  PerSlot<Block> AnalysisL{}, AnalysisR{};
  PerSlot<SpectrumRow> SpecL{}, SpecR{};
  PerSlot<float> ToneAmpL{}, ToneAmpR{};
  PerSlot<float> ToneDbL{}, ToneDbR{};

  std::array<SpectrumRow, 4> AvgSpectra{};  // gen L, gen R, rec L, rec R
  uint32_t AvgCount = 0;                    // spectra folded in, both slots
  PerSlot<uint32_t> AvgSlotCount{};         // spectra folded in, per slot
  bool AveragingOn = false;

  // Each slot's blocks as analysed, for the window's larger analyser sizes.
  PerSlot<CaptureHistory> History{};
};

// What the devices share with the tick: the buffers the recording devices
// fill, and whether each device is open. A device's flag is set last when
// it opens and cleared first when it closes; the tick asks a device's port
// about it only while the flag is set.
struct DeviceState {
  PerSlot<std::array<int16_t, 2 * BlockSamplesConst>> CaptureBuffers{};  // buffers 0 and 1
  bool PlaybackOpen = false;
  PerSlot<bool> RecDeviceOpen{};
};

// Whether the recorder writes, and which source. Set by the recorder's
// start and stop on the UI thread; the tick reads them for every block, and
// the recorder clears Recording on the tick when an append fails.
struct RecorderFlags {
  bool Recording = false;
  bool RecSourceGenerator = false, RecSourceDev1 = false, RecSourceDev2 = false;
};

// Where the loop from the playback device to recording device 2 stands
// (engine/LoopMarker.h): both sides' block counts, the breaks that may have
// shifted them against each other, the marker that measures the offset, and
// a tone change planned on the playback count. The tick counts and makes the
// change; the sine sweep sends the marker, reads the result and plans.
enum class LoopMarkerState { None, Sending, Listening, Found };

struct LoopTrack {
  int64_t PlaybackBlocks = 0;  // blocks queued on the playback device since it opened
  int64_t CaptureBlocks = 0;   // blocks taken from recording device 2 since it opened
  uint32_t Breaks = 0;         // underruns, overruns and device opens seen
  uint32_t SeenXruns = 0;      // the devices' underruns and overruns at the last tick

  LoopMarkerState Marker = LoopMarkerState::None;
  int64_t MarkerBlock = 0;   // the marker's first playback block
  int64_t OffsetFrames = 0;  // once found: played at frame f, heard at f + OffsetFrames

  // The search: how loud each frame of the last three capture blocks was
  // (the louder channel, without DC), and how many are there.
  std::array<float, 3 * BlockFramesConst> Heard{};
  int HeardBlocks = 0;
  std::array<float, 2> DcInput{}, DcBlock{};

  // A tone change planned on the playback count (PlanTone): from block
  // PlannedBlock on the generator plays PlannedHz on both channels; -1:
  // none. The tick takes it before it generates that block.
  int64_t PlannedBlock = -1;
  float PlannedHz = 0;
};

}  // namespace brevanto
