#pragma once
// The plot fixture with the panel plots called as the tests call them: on
// the whole state and a panel number. The plots draw a snapshot of one
// panel, taken here as the refresh takes it.

#include <memory>

#include "PlotFixture.h"
#include "graph/PanelPlots.h"

namespace brevanto::test {

class PanelPlotFixture : public PlotFixture {
 protected:
  void DrawWaveform(Canvas& canvas, const SignalState& s, const GraphState& graph, int panel) {
    brevanto::DrawWaveform(canvas, Snapshot(s, panel), graph);
  }
  void DrawSpectrumLinear(Canvas& canvas, const SignalState& s, const GraphState& graph, int panel) {
    brevanto::DrawSpectrumLinear(canvas, Snapshot(s, panel), graph);
  }
  void DrawSpectrumLog(Canvas& canvas, const SignalState& s, const GraphState& graph, int panel) {
    brevanto::DrawSpectrumLog(canvas, Snapshot(s, panel), graph);
  }
  void DrawSpectrum(Canvas& canvas, const SignalState& s, const GraphState& graph, int panel) {
    brevanto::DrawSpectrum(canvas, Snapshot(s, panel), graph);
  }

 private:
  const PanelSnapshot& Snapshot(const SignalState& s, int panel) {
    TakePanelSnapshot(s, display_, devices_, panel, *snapshot_);
    return *snapshot_;
  }

  std::unique_ptr<PanelSnapshot> snapshot_ = std::make_unique<PanelSnapshot>();
};

}  // namespace brevanto::test
