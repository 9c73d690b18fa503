#pragma once
// The sound card report as a run on the engine: the stimulus played through
// the generator's blocks, the recording device's whole input kept beside
// it, the loop check as soon as its second has come back, and the analysis
// once the whole capture is in. The window and the command line drive the
// same object from their 100 ms timer.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "measure/ExportFlow.h"
#include "measure/MeasureBench.h"
#include "report/ReportAnalysis.h"
#include "report/ReportFiles.h"

namespace brevanto {

class ReportRun {
 public:
  // The recording slot whose input is kept.
  static constexpr int Slot = 2;

  explicit ReportRun(const MeasureBench& bench);

  // Starts playing the stimulus. Both the playback device and the recording
  // device of slot 2 must be open: otherwise nothing starts and the reason is
  // returned.
  std::optional<std::string> Start();
  // Stops a run early; its report is not made.
  void Stop();
  // The 100 ms step while a run goes on.
  void Step();

  bool Running() const { return running_; }
  // 0..1 of the capture taken.
  double Progress() const { return progress_; }
  // The step's name as the user sees it: the segment coming back now.
  const std::string& StepName() const { return stepName_; }
  // The report of the last run that ended by itself: a refusal when the loop
  // check failed or the recording device stopped delivering for 3 s, the
  // whole report otherwise.
  const std::optional<report::Report>& Result() const { return result_; }
  // The devices of the last run started and when it ended.
  const report::ReportContext& Context() const { return context_; }

  // Save Report: the HTML page at `htmlPath` and the JSON file beside it;
  // throws FileError naming the path it could not write. Nothing without a
  // result.
  void SaveFiles(const std::string& htmlPath) const;
  static SaveRequest SaveFilesRequest();

 private:
  struct Taken {
    int64_t Frames = 0;  // capture frames kept
    std::optional<int64_t> Offset;
  };
  Taken Look();
  int64_t OffsetOrLeadIn(const Taken& t);
  std::vector<int16_t> CapturePrefix(int64_t frames);
  void Finish(report::Report r);

  const MeasureBench bench_;
  Engine& engine_;
  std::shared_ptr<const report::Stimulus> stimulus_;
  std::shared_ptr<const std::vector<int16_t>> samples_;
  bool running_ = false;
  int64_t keptFrames_ = 0;    // capture frames kept at the last step that saw more
  int64_t keptAtMicros_ = 0;  // when that step was
  bool checked_ = false;
  double progress_ = 0;
  std::string stepName_;
  std::optional<report::Report> result_;
  report::ReportContext context_;
};

}  // namespace brevanto
