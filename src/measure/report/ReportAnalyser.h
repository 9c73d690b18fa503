#pragma once
// Where the report's analysis of a whole capture runs (report::Analyze,
// about 130 ms): at once on the caller's thread, as the command line and
// the tests on simulated time have it, or on a worker thread, so the
// window's thread never waits for it.

#include <functional>
#include <memory>
#include <optional>

#include "report/ReportRecord.h"

namespace brevanto {

class ReportAnalyser {
 public:
  virtual ~ReportAnalyser() = default;
  // Runs `job`, which owns everything it reads and throws nothing; a job
  // begun before is dropped.
  virtual void Begin(std::function<report::Report()> job) = 0;
  // The job's report once it is done, handed out once; nothing before.
  // Never waits.
  virtual std::optional<report::Report> Take() = 0;
  // Forgets the job: its report is never handed out.
  virtual void Drop() = 0;
};

// Begin runs the job before it returns.
std::unique_ptr<ReportAnalyser> AnalyseAtOnce();
// Begin starts the job on a thread of its own (at once, when the system
// gives no thread). A dropped job runs to its end unseen; the analyser
// waits for its jobs only when it is destroyed.
std::unique_ptr<ReportAnalyser> AnalyseOnWorker();

}  // namespace brevanto
