/*
 * Two ways to run an analysis job. AtOnce runs the job inside Begin and keeps its report until
 * Take hands it out. OnWorker starts the job through std::async and holds its future. It also
 * parks the futures of dropped jobs, which are cleared once they are ready, on every Take or Drop.
 * Callers Begin once, then poll Take each step until a report comes back.
 */
#include "measure/report/ReportAnalyser.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <system_error>
#include <utility>
#include <vector>

namespace brevanto {

namespace {

class AtOnce final : public ReportAnalyser {
 public:
  void Begin(std::function<report::Report()> job) override { report_ = job(); }
  std::optional<report::Report> Take() override { return std::exchange(report_, std::nullopt); }
  void Drop() override { report_.reset(); }

 private:
  std::optional<report::Report> report_;
};

class OnWorker final : public ReportAnalyser {
 public:
  // A std::async future waits for its thread when it goes, so the jobs
  // still running are waited for here and nowhere else.
  ~OnWorker() override = default;

  void Begin(std::function<report::Report()> job) override {
    // Parks any earlier job first, so that replacing current_ never blocks waiting on a running
    // job.
    Drop();
    try {
      current_ = std::async(std::launch::async, job);
    } catch (const std::system_error&) {
      std::promise<report::Report> done;
      done.set_value(job());
      current_ = done.get_future();
    }
  }

  std::optional<report::Report> Take() override {
    Forget();
    // Only a ready future is read, so Take never blocks; get() leaves current_ invalid, so the
    // report is handed out once.
    if (!current_.valid() || !Done(current_)) return std::nullopt;
    return current_.get();
  }

  void Drop() override {
    // Parked rather than destroyed, because destroying a std::async future waits for its job to
    // end.
    if (current_.valid()) dropped_.push_back(std::move(current_));
    Forget();
  }

 private:
  static bool Done(const std::future<report::Report>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  // Dropped jobs that have ended go without waiting.
  void Forget() {
    std::erase_if(dropped_, [](const auto& f) { return Done(f); });
  }

  std::future<report::Report> current_;
  std::vector<std::future<report::Report>> dropped_;
};

}  // namespace

std::unique_ptr<ReportAnalyser> AnalyseAtOnce() { return std::make_unique<AtOnce>(); }
std::unique_ptr<ReportAnalyser> AnalyseOnWorker() { return std::make_unique<OnWorker>(); }

}  // namespace brevanto
