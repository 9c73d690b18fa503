/*
 * Fills a reusable panel snapshot from the signal state, the display settings and the device
 * names. AnalyseSnapshot then works out the heavier spectra from that copy alone.
 * TakePanelSnapshot must run first, since AnalyseSnapshot reads the history, window and block it
 * copied. PanelIndex throws before any field is written, so a bad panel number leaves the snapshot
 * as it was.
 */
#include "graph/PanelSnapshot.h"

#include "engine/Measurements.h"
#include "graph/PlotFrame.h"

namespace brevanto {

namespace {

ToneMark MarkTone(float freq, float amplitude) {
  // A negative bin means no mark. A frequency not above 0 is drawn at the bin's own frequency.
  const int bin = NearestBin(freq);
  if (bin < 0) return {};
  return {bin, freq > 0 ? freq : BinFrequency(bin), amplitude};
}

}  // namespace

void TakePanelSnapshot(const SignalState& state, const DisplaySettings& display, const RecordingDevices& devices,
                       int panel, PanelSnapshot& snapshot) {
  const size_t p = PanelIndex(panel);
  snapshot.Panel = panel;

  snapshot.GeneratorOn = state.GeneratorOn;
  snapshot.Mode = state.Mode();
  snapshot.FreqL = state.FreqL;
  snapshot.FreqR = state.FreqR;
  snapshot.DeviceName = devices.RecDeviceName[p];
  snapshot.BlinkPhase = display.BlinkPhase;
  snapshot.Recording = state.Recording;
  snapshot.RecSourceGenerator = state.RecSourceGenerator;
  snapshot.RecSourceDev1 = state.RecSourceDev1;
  snapshot.RecSourceDev2 = state.RecSourceDev2;

  snapshot.SplitChannels = display.SplitChannels[p];
  snapshot.LogSpectrum = display.LogSpectrum[p];
  snapshot.TimeScale = display.TimeScale[p];
  snapshot.WaveAmpScale = display.WaveAmpScale[p];
  snapshot.FreqSpan = display.FreqSpan[p];
  snapshot.SpecAmpScale = display.SpecAmpScale[p];
  snapshot.Window = display.AnalyserWindow;

  snapshot.WaveL = state.AnalysisL[p];
  snapshot.WaveR = state.AnalysisR[p];
  snapshot.SpecL = state.SpecL[p];
  snapshot.SpecR = state.SpecR[p];
  snapshot.Size = display.AnalyserSize;
  // The fine spectra are cleared on every take, so an earlier refresh's fine spectrum is never
  // drawn again. AnalyseSnapshot refills them only when the history is full.
  snapshot.FineL.clear();
  snapshot.FineR.clear();
  // History is asked for only above the plain size. When Newest reports false, whatever it left is
  // cleared, which is what makes Filling() true.
  const bool full =
      snapshot.Size > PlainAnalyserSize && state.History[p].Newest(snapshot.Size, snapshot.HistoryL, snapshot.HistoryR);
  if (!full) {
    snapshot.HistoryL.clear();
    snapshot.HistoryR.clear();
  }
  const bool sine = state.SineMode();
  // Outside sine mode both marks go back to bin -1.
  snapshot.Tone[0] = sine ? MarkTone(state.FreqL, state.ToneAmpL[p]) : ToneMark{};
  snapshot.Tone[1] = sine ? MarkTone(state.FreqR, state.ToneAmpR[p]) : ToneMark{};
}

void AnalyseSnapshot(PanelSnapshot& snapshot) {
  // The test goes by HistoryL alone. A chosen window otherwise overwrites the tick's SpecL and
  // SpecR with the block taken through it, and with no window the tick's spectrum stays.
  if (!snapshot.HistoryL.empty()) {
    WindowedMagnitudes(snapshot.HistoryL, snapshot.Window, snapshot.FineL);
    WindowedMagnitudes(snapshot.HistoryR, snapshot.Window, snapshot.FineR);
  } else if (snapshot.Window != SpectrumWindow::None) {
    WindowedMagnitudes(snapshot.WaveL, snapshot.Window, snapshot.SpecL);
    WindowedMagnitudes(snapshot.WaveR, snapshot.Window, snapshot.SpecR);
  }
}

}  // namespace brevanto
