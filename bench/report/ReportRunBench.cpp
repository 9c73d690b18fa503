// The longest 100 ms step of a whole report run on the thread that steps
// it, with the analysis at once (the command line) and on a worker (the
// window). Goal: with the worker, no step of the window's thread over 10 ms,
// while the analysis alone takes about 130 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "ReportRunFixture.h"

namespace brevanto {
namespace {

void BM_LongestReportStep(benchmark::State& state) {
  for (auto _ : state) {
    test::ReportLoop loop;
    ReportRun run(loop.Bench(), state.range(0) ? AnalyseOnWorker() : AnalyseAtOnce());
    run.Start();
    double longest = 0;
    const bool ended = loop.StepUntil(
        run, [&run] { return !run.Running(); },
        [&] {
          const auto start = std::chrono::steady_clock::now();
          run.Step();
          longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        });
    if (!ended || !run.Result()) state.SkipWithError("the report did not end");
    state.SetIterationTime(longest);
  }
}
BENCHMARK(BM_LongestReportStep)
    ->ArgName("worker")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brevanto

BENCHMARK_MAIN();
