#pragma once
// The main window's four plot images and the graph state every plot shares
// (colour table, plot frames), which the test windows draw with too.

#include <array>
#include <memory>

#include "engine/SignalState.h"
#include "graph/Canvas.h"
#include "graph/GraphState.h"

namespace brevanto {

class MainPlots {
 public:
  MainPlots();

  GraphState& Graph() { return graph_; }
  // The colours of s.ColorScheme, and the main plot frame.
  void ApplyColorScheme(SignalState& s) { brevanto::ApplyColorScheme(s, graph_); }
  // The "Dark Background" command.
  void ToggleColorScheme(SignalState& s) { brevanto::ToggleColorScheme(s, graph_); }
  bool DarkBackgroundChecked() const { return graph_.DarkBackgroundChecked; }

  // The refresh of one panel (1 or 2): the bin table, the display copies and
  // the tone marks, then its waveform and spectrum. Reads what the tick
  // writes, so the caller holds the engine lock.
  void RefreshPanel(SignalState& s, int panel);

  const QImage& WaveImage(int panel) { return wave_[panel]->Image(); }
  const QImage& SpectrumImage(int panel) { return spectrum_[panel]->Image(); }

 private:
  GraphState graph_;
  std::array<std::unique_ptr<Canvas>, 3> wave_, spectrum_;  // index 1 and 2 used
};

}  // namespace brevanto
