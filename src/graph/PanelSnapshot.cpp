#include "graph/PanelSnapshot.h"

#include "graph/PlotFrame.h"

namespace brevanto {

void TakePanelSnapshot(const SignalState& state, const DisplaySettings& display, const RecordingDevices& devices,
                       int panel, PanelSnapshot& snapshot) {
  const size_t p = PanelIndex(panel);
  snapshot.Panel = panel;
  snapshot.SampleRate = SampleRateHz;
  snapshot.SpectrumBins = SpectrumBinsConst;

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

  snapshot.WaveL = state.WaveViewL[p];
  snapshot.WaveR = state.WaveViewR[p];
  snapshot.SpecL = state.SpecViewL[p];
  snapshot.SpecR = state.SpecViewR[p];
  snapshot.BinFreq = state.BinFreq;
}

}  // namespace brevanto
