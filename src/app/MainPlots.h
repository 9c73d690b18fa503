#pragma once
// The main window's four plot images and the graph state of its plots
// (colour table, plot frame).

#include <array>
#include <memory>

#include "engine/Engine.h"
#include "graph/Canvas.h"
#include "graph/GraphState.h"
#include "graph/PanelSnapshot.h"

namespace brevanto {

class MainPlots {
 public:
  MainPlots();

  GraphState& Graph() { return graph_; }
  // The colours of display.ColorScheme, and the main plot frame.
  void ApplyColorScheme(DisplaySettings& display) { brevanto::ApplyColorScheme(display, graph_); }
  // The "Dark Background" command.
  void ToggleColorScheme(DisplaySettings& display) { brevanto::ToggleColorScheme(display, graph_); }
  bool DarkBackgroundChecked() const { return graph_.DarkBackgroundChecked; }

  // The refresh of one panel (1 or 2): under the engine lock a snapshot of
  // what the panel's plots read; then, with the lock released, its waveform
  // and spectrum.
  void RefreshPanel(Engine& engine, const DisplaySettings& display, const RecordingDevices& devices, int panel);

  const QImage& WaveImage(int panel) { return wave_[panel]->Image(); }
  const QImage& SpectrumImage(int panel) { return spectrum_[panel]->Image(); }

 private:
  GraphState graph_;
  std::array<std::unique_ptr<Canvas>, 3> wave_, spectrum_;  // index 1 and 2 used
  // Refilled for each panel in turn; large, so kept rather than rebuilt.
  std::unique_ptr<PanelSnapshot> snapshot_;
};

}  // namespace brevanto
