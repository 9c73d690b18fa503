#include "app/MainPlots.h"

#include "engine/Measurements.h"
#include "graph/Plots.h"

namespace brevanto {

MainPlots::MainPlots() {
  for (int panel = 1; panel <= 2; ++panel) {
    wave_[panel] = std::make_unique<Canvas>(MainImageWidth, MainImageHeight);
    spectrum_[panel] = std::make_unique<Canvas>(MainImageWidth, MainImageHeight);
  }
}

void MainPlots::RefreshPanel(SignalState& s, int panel) {
  FillBinFrequencies(s);
  CopyToDisplay(s, panel);
  MarkToneBins(s);
  DrawWaveform(*wave_[panel], s, graph_, panel);
  DrawSpectrum(*spectrum_[panel], s, graph_, panel);
}

}  // namespace brevanto
