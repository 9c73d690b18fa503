#pragma once
// How the main window shows the signal: each analyser panel's display
// switches and scales, the level meter's unit, the colour scheme of every
// plot, the blinking "Recording" mark and the averaging window's show
// switches. The window's controls set them; the plots, through their
// snapshots, read them. Everything here lives on the UI thread (or the
// command line's) and the tick never reads it, so it needs no lock. The
// values below are the window's start-up defaults; the colour scheme comes
// from the stored settings.

#include <cstdint>

#include "engine/SignalFormat.h"
#include "graph/SpectrumWindow.h"

namespace brevanto {

struct DisplaySettings {
  PerSlot<bool> SplitChannels{};                 // "Split Channels" box of each panel
  PerSlot<bool> LogSpectrum{false, true, true};  // "Ln" box: a logarithmic frequency axis
  bool LevelInDb = true;                         // "dB" box of the level meter
  int32_t ColorScheme = 0;                       // 1 dark, 2 light (GraphState.h)
  // The four scales of each panel, as the track bars set them (SetPlotScale).
  PerSlot<float> TimeScale{0, 10.0f, 10.0f};
  PerSlot<int32_t> WaveAmpScale{0, 100, 100};
  PerSlot<int32_t> FreqSpan{0, 20, 20};
  PerSlot<int32_t> SpecAmpScale{0, 100, 100};
  bool BlinkPhase = false;  // flips with every status timer tick
  bool AverageShowGenerator = true, AverageShowRecDev = true;
  // The live analyser's window function, for both panels' spectra.
  SpectrumWindow AnalyserWindow = SpectrumWindow::None;
  // Its size in points (AnalyserSizes); above the tick's 4096 the panels'
  // spectra are taken on the window thread from the capture's history.
  int32_t AnalyserSize = PlainAnalyserSize;
};

}  // namespace brevanto
