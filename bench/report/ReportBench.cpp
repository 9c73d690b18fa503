// Speed of the sound card report's analysis. Goal: the whole analysis of a
// capture (the sweeps' deconvolution and every other step) under 200 ms of
// CPU.

#include <benchmark/benchmark.h>

#include "ReportFixture.h"
#include "report/ChannelAnalysis.h"
#include "report/ReportAnalysis.h"

namespace brevanto {
namespace {

using test::TheStimulus;

const std::vector<int16_t>& Capture() {
  static const std::vector<int16_t> capture = test::RunLoop(test::DefaultCable(), TheStimulus());
  return capture;
}

void BM_Analyze(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(report::Analyze(TheStimulus(), Capture()));
}
BENCHMARK(BM_Analyze)->Unit(benchmark::kMillisecond);

// Its parts: the loop check alone, and the sweep's inverse filter and
// reference, made once per analysis.
void BM_CheckLoop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(report::CheckLoop(Capture()));
}
BENCHMARK(BM_CheckLoop)->Unit(benchmark::kMillisecond);

void BM_PrepareDeconvolution(benchmark::State& state) {
  const report::Segment& sweep = report::FindSegment(report::SegmentKind::SweepLeft);
  std::vector<double> played;
  for (int64_t n = sweep.Start; n < sweep.End(); ++n)
    played.push_back(TheStimulus().Samples[2 * n] / report::FullScale);
  for (auto _ : state) benchmark::DoNotOptimize(report::SweepDeconvolver(played));
}
BENCHMARK(BM_PrepareDeconvolution)->Unit(benchmark::kMillisecond);

void BM_MakeStimulus(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(report::MakeStimulus());
}
BENCHMARK(BM_MakeStimulus)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brevanto

BENCHMARK_MAIN();
