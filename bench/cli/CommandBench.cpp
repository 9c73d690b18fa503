// Whole --fast commands, as a script runs them: a full sine
// sweep (280 steps, 140 s of workbench time) should take a few seconds, the
// whole sound card report (19 s of workbench time and its analysis) under 5 s.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <filesystem>
#include <sstream>

#include "cli/CommandLine.h"

namespace {

std::string ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "brevanto-cli-bench-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

void RunOrFail(benchmark::State& state, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  if (brevanto::RunCommandLine(args, out, err) != 0) state.SkipWithError(err.str().c_str());
}

void BM_FullSweep(benchmark::State& state) {
  const std::string csv = ScratchFolder() + "/sweep.csv";
  for (auto _ : state) RunOrFail(state, {"sweep", "--fast", "--csv", csv});
}
BENCHMARK(BM_FullSweep)->Unit(benchmark::kSecond)->Iterations(3);

void BM_SweepWithPlot(benchmark::State& state) {
  const std::string bmp = ScratchFolder() + "/sweep.bmp";
  for (auto _ : state) RunOrFail(state, {"sweep", "--fast", "--bmp", bmp});
}
BENCHMARK(BM_SweepWithPlot)->Unit(benchmark::kSecond)->Iterations(3);

// Per second of averaging, with both slots analysed.
void BM_AverageTenSeconds(benchmark::State& state) {
  const std::string csv = ScratchFolder() + "/average.csv";
  for (auto _ : state) RunOrFail(state, {"average", "--fast", "--seconds", "10", "--csv", csv});
}
BENCHMARK(BM_AverageTenSeconds)->Unit(benchmark::kMillisecond)->Iterations(5);

// With both files, as a QA bench saves them.
void BM_SoundCardReport(benchmark::State& state) {
  const std::string html = ScratchFolder() + "/report.html", json = ScratchFolder() + "/report.json";
  for (auto _ : state) RunOrFail(state, {"report", "--fast", "--html", html, "--json", json});
}
BENCHMARK(BM_SoundCardReport)->Unit(benchmark::kMillisecond)->Iterations(5);

// The report on its own streams at a chosen rate and format: the virtual
// cable computed at that rate, the stimulus and the analysis at it; 44.1
// kHz s16 on that road beside the tick's report above, and 96 and 192 kHz
// 32-bit to see it grow with the rate.
void BM_SoundCardReportAtFormat(benchmark::State& state) {
  const std::string rate = std::to_string(state.range(0));
  const char* format = state.range(0) == 44100 ? "s16" : "s32";
  const std::string json = ScratchFolder() + "/report-" + rate + ".json";
  for (auto _ : state) RunOrFail(state, {"report", "--fast", "--rate", rate, "--format", format, "--json-file", json});
}
BENCHMARK(BM_SoundCardReportAtFormat)
    ->Arg(44100)
    ->Arg(96000)
    ->Arg(192000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_RecordGeneratorMinute(benchmark::State& state) {
  const std::string folder = ScratchFolder() + "/records";
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    RunOrFail(state, {"record", "--fast", "--source", "generator", "--seconds", "60", "--folder", folder});
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RecordGeneratorMinute)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(ScratchFolder());
  return 0;
}
