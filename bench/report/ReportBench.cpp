// Speed of the sound card report's analysis. Goal: the whole analysis of a
// capture (the sweeps' deconvolution and every other step) under 200 ms of
// CPU.

#include <benchmark/benchmark.h>

#include <map>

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

// The analysis at 24 bits and a rate, on a loop that gives back what it was
// played 5 ms late with a little noise: its time should grow about linearly
// with the rate. Peak memory: run one rate alone under /usr/bin/time -v.
struct WideLoop {
  report::Stimulus Played;
  std::vector<int32_t> Capture;
};

const WideLoop& LoopAt(int rate) {
  static std::map<int, WideLoop> loops;
  if (auto at = loops.find(rate); at != loops.end()) return at->second;
  WideLoop loop{report::MakeStimulus({rate, 24}), {}};
  const auto late = static_cast<size_t>(2 * (rate / 200));
  loop.Capture.assign(2 * static_cast<size_t>(report::CaptureFrames(rate)), 0);
  uint32_t noise = 1;
  for (size_t i = 0; i < loop.Capture.size(); ++i) {
    noise = noise * 1664525u + 1013904223u;
    const int32_t played = i >= late && i - late < loop.Played.Wide.size() ? loop.Played.Wide[i - late] : 0;
    loop.Capture[i] = played / 2 + (static_cast<int32_t>(noise >> 28) - 8) * 256;
  }
  return loops.emplace(rate, std::move(loop)).first->second;
}

void BM_AnalyzeAtRate(benchmark::State& state) {
  const WideLoop& loop = LoopAt(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(report::Analyze(loop.Played, loop.Capture));
}
BENCHMARK(BM_AnalyzeAtRate)->Arg(44100)->Arg(96000)->Arg(192000)->Unit(benchmark::kMillisecond);

void BM_MakeStimulus(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(report::MakeStimulus());
}
BENCHMARK(BM_MakeStimulus)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brevanto

BENCHMARK_MAIN();
