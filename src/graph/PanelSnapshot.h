#pragma once
// What one analyser panel's waveform and spectrum plots draw: the panel's
// block and spectrum as the tick analysed them, the bins of the generator's
// tones, and the switches, scales and names the two plots read. The refresh
// copies it from the signal state once, under the engine lock, and draws
// from it after releasing the lock, so the tick never waits for a drawing.

#include <array>
#include <string>
#include <vector>

#include "audio/DeviceLists.h"
#include "engine/SignalState.h"
#include "graph/DisplaySettings.h"

namespace brevanto {

// In sine mode, the bin nearest a channel's generator frequency is drawn at
// that frequency (its own when the frequency is not above 0) and reads the
// tone's level in the panel's block, which the tick measured at exactly
// that frequency.
struct ToneMark {
  int Bin = -1;  // -1: no bin marked
  float Hz = 0;
  float Amplitude = 0;
};

struct PanelSnapshot {
  int Panel = 1;  // 1 or 2; also the panel's trace set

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
  SpectrumWindow Window = SpectrumWindow::None;  // the spectrum is taken through it

  // The panel's block and spectrum, and its tone marks (0 left, 1 right).
  Block WaveL{}, WaveR{};
  SpectrumRow SpecL{}, SpecR{};
  std::array<ToneMark, 2> Tone{};

  // A larger analyser size: the newest Size frames of the panel's capture
  // (empty while fewer have come in), and once analysed their bins 0 ..
  // Size / 2, 44100 / Size Hz apart, which the spectrum plot then draws
  // instead of SpecL and SpecR.
  int Size = PlainAnalyserSize;
  std::vector<int16_t> HistoryL, HistoryR;
  std::vector<float> FineL, FineR;

  // Above the plain size with its frames in hand.
  bool HasFineSpectrum() const { return Size > PlainAnalyserSize && !FineL.empty(); }
  // Above the plain size, with fewer frames captured than it takes so far.
  bool Filling() const { return Size > PlainAnalyserSize && HistoryL.empty(); }
};

// Copies panel 1 or 2 of `state`, with the panel's display settings and the
// name of its recording device, into `snapshot`, which is large enough to be
// kept and refilled rather than returned. Throws std::invalid_argument for
// any other panel number.
// The spectra the window thread takes of a snapshot after releasing the
// lock: the larger size's from the history when it is full, otherwise the
// plain block's again through the chosen window (nothing to do for the
// plain analyser, whose spectrum the tick took).
void AnalyseSnapshot(PanelSnapshot& snapshot);

void TakePanelSnapshot(const SignalState& state, const DisplaySettings& display, const RecordingDevices& devices,
                       int panel, PanelSnapshot& snapshot);

}  // namespace brevanto
