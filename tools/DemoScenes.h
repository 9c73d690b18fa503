#pragma once
// Fixed scenes for every plot kind: a sine generator on panel 1, a noisy
// recording on panel 2, a finished sweep and a set of averages. Everything is
// computed, nothing is random, so the pictures are the same on every run.

#include <string>
#include <vector>

#include <QImage>

#include "audio/DeviceLists.h"
#include "engine/SignalState.h"
#include "graph/DisplaySettings.h"
#include "measure/sweep/SweepResults.h"

namespace brevanto {

struct NamedPlot {
  std::string Name;  // e.g. "dark-spectrum-log"
  QImage Image;
};

// The scene as its owners hold it: the signal state, the devices whose names
// the plots' titles and headers show, the display settings and the sweep.
struct DemoScene {
  SignalState Signal;
  RecordingDevices Recording;
  PlaybackDevices Playback;
  DisplaySettings Display;
  SweepData Sweep;
};

// Fills the scene with the demonstration.
void FillDemoScene(DemoScene& scene);

// Every plot kind of the scene in one colour scheme (1 dark, 2 light).
std::vector<NamedPlot> RenderDemoPlots(int colorScheme);

// The four main-window panels side by side as the window arranges them:
// panel 1 on the left, panel 2 on the right, waveform above spectrum.
QImage RenderMainPanels(int colorScheme);

// "dark" or "light".
std::string SchemeName(int colorScheme);

}  // namespace brevanto
