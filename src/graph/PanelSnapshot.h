#pragma once
// What one analyser panel's waveform and spectrum plots draw: the display
// copies of the panel's block and spectrum, the bin table with its tone
// marks, and the switches, scales and names the two plots read. The refresh
// copies it from the signal state under the engine lock and draws from it
// after releasing the lock, so the tick never waits for a drawing.

#include <array>
#include <string>

#include "audio/DeviceLists.h"
#include "engine/SignalState.h"
#include "graph/DisplaySettings.h"

namespace brevanto {

struct PanelSnapshot {
  int Panel = 1;  // 1 or 2; also the panel's trace set
  int SampleRate = 0;
  int SpectrumBins = 0;

  // Title, channel legend and the blinking "Recording" mark.
  bool GeneratorOn = false;
  GeneratorMode Mode = GeneratorMode::None;
  float FreqL = 0, FreqR = 0;
  std::string DeviceName;  // the panel's recording device
  bool BlinkPhase = false, Recording = false;
  bool RecSourceGenerator = false, RecSourceDev1 = false, RecSourceDev2 = false;

  // The panel's display switches and scales.
  bool SplitChannels = false, LogSpectrum = false;
  float TimeScale = 0;
  int WaveAmpScale = 0, FreqSpan = 0, SpecAmpScale = 0;

  // The display copies: block, spectrum, and the bin table (row 0 left, row 1 right).
  Block WaveL{}, WaveR{};
  SpectrumRow SpecL{}, SpecR{};
  std::array<SpectrumRow, 2> BinFreq{};
};

// Copies panel 1 or 2 of `state`, with the panel's display settings and the
// name of its recording device, into `snapshot`, which is large enough to be
// kept and refilled rather than returned. Throws std::invalid_argument for
// any other panel number.
void TakePanelSnapshot(const SignalState& state, const DisplaySettings& display, const RecordingDevices& devices,
                       int panel, PanelSnapshot& snapshot);

}  // namespace brevanto
