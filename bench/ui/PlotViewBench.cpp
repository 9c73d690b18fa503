// The main window's refresh as the window holds its plots: the four plots
// drawn and handed to their views, which keep them on screen until the next
// refresh. Reports the minor page faults of each refresh beside its time: a
// view that shared its plot's pixels would make the next drawing copy the
// whole image, and the allocator's returning those copies to the kernel
// would show here as page faults.
//
//   ui_bench   (runs offscreen unless QT_QPA_PLATFORM says otherwise)

#include <sys/resource.h>

#include <array>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>
#include <QApplication>

#include "app/MainPlots.h"
#include "engine/Clock.h"
#include "tools/DemoScenes.h"
#include "ui/PlotImageView.h"

namespace brevanto {
namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

void BM_MainWindowRefreshShown(benchmark::State& bench) {
  SteadyClock clock;
  Engine engine(clock);
  auto scene = std::make_unique<DemoScene>();
  FillDemoScene(*scene);
  engine.State() = scene->Signal;
  DisplaySettings& display = scene->Display;
  for (int panel = 1; panel <= 2; ++panel) {
    display.TimeScale[panel] = 10;
    display.LogSpectrum[panel] = true;
  }
  MainPlots plots;
  plots.ApplyColorScheme(display);
  std::array<PlotImageView, 4> views;
  auto refresh = [&] {
    for (int panel = 1; panel <= 2; ++panel) {
      plots.RefreshPanel(engine, display, scene->Recording, panel);
      views[2 * panel - 2].Show(plots.WaveImage(panel));
      views[2 * panel - 1].Show(plots.SpectrumImage(panel));
    }
  };
  refresh();  // the first refresh gives every view its buffer
  const long faultsBefore = MinorFaults();
  for (auto _ : bench) refresh();
  bench.counters["faults/refresh"] =
      benchmark::Counter(static_cast<double>(MinorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MainWindowRefreshShown)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brevanto

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
