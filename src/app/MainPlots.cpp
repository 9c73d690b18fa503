/*
 * Keeps a waveform canvas and a spectrum canvas for each panel (indices 1 and 2), and refreshes a
 * panel by taking a snapshot under the engine lock, then analysing and drawing from that snapshot.
 */
#include "app/MainPlots.h"

#include "graph/PanelPlots.h"

namespace brevanto {

MainPlots::MainPlots() : snapshot_(std::make_unique<PanelSnapshot>()) {
  for (int panel = 1; panel <= 2; ++panel) {
    wave_[panel] = std::make_unique<Canvas>(MainImageWidth, MainImageHeight);
    spectrum_[panel] = std::make_unique<Canvas>(MainImageWidth, MainImageHeight);
  }
}

void MainPlots::RefreshPanel(Engine& engine, const DisplaySettings& display, const RecordingDevices& devices,
                             int panel) {
  {
    auto lock = engine.Lock();
    TakePanelSnapshot(engine.State(), display, devices, panel, *snapshot_);
  }
  // Outside the lock from here on, both plots read only the shared snapshot.
  AnalyseSnapshot(*snapshot_);
  DrawWaveform(*wave_[panel], *snapshot_, graph_);
  DrawSpectrum(*spectrum_[panel], *snapshot_, graph_);
}

}  // namespace brevanto
