#include "graph/PanelSnapshot.h"

#include "graph/PlotFrame.h"

namespace brevanto {

void TakePanelSnapshot(const SignalState& state, const RecordingDevices& devices, int panel, PanelSnapshot& snapshot) {
  const size_t p = PanelIndex(panel);
  snapshot.Panel = panel;
  snapshot.SampleRate = SampleRateHz;
  snapshot.SpectrumBins = SpectrumBinsConst;

  snapshot.GeneratorOn = state.GeneratorOn;
  snapshot.Mode = state.Mode();
  snapshot.FreqL = state.FreqL;
  snapshot.FreqR = state.FreqR;
  snapshot.DeviceName = devices.RecDeviceName[p];
  snapshot.BlinkPhase = state.BlinkPhase;
  snapshot.Recording = state.Recording;
  snapshot.RecSourceGenerator = state.RecSourceGenerator;
  snapshot.RecSourceDev1 = state.RecSourceDev1;
  snapshot.RecSourceDev2 = state.RecSourceDev2;

  snapshot.SplitChannels = state.SplitChannels[p];
  snapshot.LogSpectrum = state.LogSpectrum[p];
  snapshot.TimeScale = state.TimeScale[p];
  snapshot.WaveAmpScale = state.WaveAmpScale[p];
  snapshot.FreqSpan = state.FreqSpan[p];
  snapshot.SpecAmpScale = state.SpecAmpScale[p];

  snapshot.WaveL = state.WaveViewL[p];
  snapshot.WaveR = state.WaveViewR[p];
  snapshot.SpecL = state.SpecViewL[p];
  snapshot.SpecR = state.SpecViewR[p];
  snapshot.BinFreq = state.BinFreq;
}

}  // namespace brevanto
