// How long the plots take at their heaviest settings. Goals: one refresh of
// the four main-window plots (10 ms time scale on both panels, log spectra,
// channels not split) under 4 ms, and at the largest analyser size (65536
// points, Blackman-Harris) well inside the 100 ms between refreshes; the
// averaged plot with four curves under 2 ms.
//
//   QT_QPA_PLATFORM=offscreen graph_bench

#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>
#include <QGuiApplication>

#include "graph/Canvas.h"
#include "graph/GraphState.h"
#include "graph/PanelPlots.h"
#include "measure/averaging/AveragingPlot.h"
#include "measure/sweep/SweepPlot.h"
#include "tools/DemoScenes.h"

namespace brevanto {
namespace {

struct Scene {
  std::unique_ptr<DemoScene> Demo = std::make_unique<DemoScene>();
  SignalState* State = &Demo->Signal;
  GraphState Graph;

  Scene() {
    FillDemoScene(*Demo);
    DisplaySettings& display = Demo->Display;
    display.ColorScheme = DarkScheme;
    ApplyColorScheme(display, Graph);
    SetMeasurePlotFrame(Graph);
    for (int panel = 1; panel <= 2; ++panel) {
      display.TimeScale[panel] = 10;
      display.LogSpectrum[panel] = true;
      display.SplitChannels[panel] = false;
    }
  }
};

// Each plot draws from the copy the refresh takes under the engine lock;
// taking it is part of the cost.
void BM_MainWindowRefresh(benchmark::State& bench) {
  Scene scene;
  auto panel = std::make_unique<PanelSnapshot>();
  Canvas wave1(MainImageWidth, MainImageHeight), spectrum1(MainImageWidth, MainImageHeight);
  Canvas wave2(MainImageWidth, MainImageHeight), spectrum2(MainImageWidth, MainImageHeight);
  for (auto _ : bench) {
    TakePanelSnapshot(*scene.State, scene.Demo->Display, scene.Demo->Recording, 1, *panel);
    DrawWaveform(wave1, *panel, scene.Graph);
    DrawSpectrum(spectrum1, *panel, scene.Graph);
    TakePanelSnapshot(*scene.State, scene.Demo->Display, scene.Demo->Recording, 2, *panel);
    DrawWaveform(wave2, *panel, scene.Graph);
    DrawSpectrum(spectrum2, *panel, scene.Graph);
    // The windows take the finished picture; that ends any text drawing.
    benchmark::DoNotOptimize(spectrum2.Image().constBits());
  }
}
BENCHMARK(BM_MainWindowRefresh)->Unit(benchmark::kMillisecond);

// The same refresh at the largest analyser size through Blackman-Harris:
// both panels' newest 65536 frames copied out of the history, transformed
// and mapped onto the log plot's columns.
void BM_MainWindowRefresh65536(benchmark::State& bench) {
  Scene scene;
  scene.Demo->Display.AnalyserSize = 65536;
  scene.Demo->Display.AnalyserWindow = SpectrumWindow::BlackmanHarris;
  for (int slot = 1; slot <= 2; ++slot) {
    for (int block = 0; block < 15; ++block) {
      scene.State->History[slot].Append(scene.State->AnalysisL[slot], scene.State->AnalysisR[slot]);
    }
  }
  auto panel = std::make_unique<PanelSnapshot>();
  Canvas wave1(MainImageWidth, MainImageHeight), spectrum1(MainImageWidth, MainImageHeight);
  Canvas wave2(MainImageWidth, MainImageHeight), spectrum2(MainImageWidth, MainImageHeight);
  for (auto _ : bench) {
    TakePanelSnapshot(*scene.State, scene.Demo->Display, scene.Demo->Recording, 1, *panel);
    AnalyseSnapshot(*panel);
    DrawWaveform(wave1, *panel, scene.Graph);
    DrawSpectrum(spectrum1, *panel, scene.Graph);
    TakePanelSnapshot(*scene.State, scene.Demo->Display, scene.Demo->Recording, 2, *panel);
    AnalyseSnapshot(*panel);
    DrawWaveform(wave2, *panel, scene.Graph);
    DrawSpectrum(spectrum2, *panel, scene.Graph);
    benchmark::DoNotOptimize(spectrum2.Image().constBits());
  }
}
BENCHMARK(BM_MainWindowRefresh65536)->Unit(benchmark::kMillisecond);

void BM_AveragedSpectrum(benchmark::State& bench) {
  Scene scene;
  Canvas canvas(MeasureImageWidth, MeasureImageHeight);
  for (auto _ : bench) {
    DrawSpecAverLn(canvas, CopyAveragedSpectra(*scene.State), scene.Graph);
    benchmark::DoNotOptimize(canvas.Image().constBits());
  }
}
BENCHMARK(BM_AveragedSpectrum)->Unit(benchmark::kMillisecond);

void BM_SineSweep(benchmark::State& bench) {
  Scene scene;
  Canvas canvas(MeasureImageWidth, MeasureImageHeight);
  for (auto _ : bench) {
    DrawSineSweepLn(canvas, TakePlottedSweep(scene.Demo->Sweep), scene.Graph);
    benchmark::DoNotOptimize(canvas.Image().constBits());
  }
}
BENCHMARK(BM_SineSweep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brevanto

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
