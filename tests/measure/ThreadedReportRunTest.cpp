// The report's run with its analysis on a worker thread beside the thread
// that steps it, on the virtual devices and simulated time: the report
// taken is the one an analysis at once gives, Stop drops it, and a run may
// go while its worker still analyses. ThreadSanitizer runs it too.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ReportRunFixture.h"

namespace brevanto::test {
namespace {

std::string ReportText(const ReportRun& run) {
  return run.Result() ? report::ReportJson(*run.Result(), {"out", "in", "date"}) : "no report";
}

TEST(ThreadedReportRun, TheWorkersReportIsTheOneAnAnalysisAtOnceGives) {
  ReportLoop atOnceLoop, workerLoop;
  ReportRun atOnce(atOnceLoop.Bench());
  ReportRun onWorker(workerLoop.Bench(), AnalyseOnWorker());
  ASSERT_FALSE(atOnce.Start());
  ASSERT_FALSE(onWorker.Start());
  ASSERT_TRUE(atOnceLoop.StepUntil(atOnce, [&] { return !atOnce.Running(); }));
  bool seenAnalysing = false;
  ASSERT_TRUE(workerLoop.StepUntil(onWorker, [&] {
    seenAnalysing = seenAnalysing || onWorker.Analysing();
    return !onWorker.Running();
  }));
  EXPECT_TRUE(seenAnalysing);
  ASSERT_TRUE(onWorker.Result());
  EXPECT_FALSE(onWorker.Result()->Refusal);
  EXPECT_EQ(onWorker.StepName(), "Done");
  EXPECT_EQ(ReportText(onWorker), ReportText(atOnce));
}

TEST(ThreadedReportRun, StopOrTheRunGoingWhileItsWorkerAnalysesIsSafe) {
  ReportLoop loop;
  auto run = std::make_unique<ReportRun>(loop.Bench(), AnalyseOnWorker());
  ASSERT_FALSE(run->Start());
  ASSERT_TRUE(loop.StepUntil(*run, [&] { return run->Analysing(); }));
  run->Stop();
  EXPECT_FALSE(run->Running());
  EXPECT_FALSE(run->Analysing());
  // Started again at once, while the dropped analysis runs on, and gone
  // while it may still run.
  ASSERT_FALSE(run->Start());
  loop.workbench.AdvanceMillis(1000);
  run->Step();
  EXPECT_TRUE(run->Running());
  EXPECT_FALSE(run->Result());
  run.reset();
  loop.workbench.AdvanceMillis(500);
  EXPECT_TRUE(loop.prompter.Messages.empty());
}

}  // namespace
}  // namespace brevanto::test
