#pragma once
// The sound card report as a run on the engine: the stimulus played through
// the generator's blocks, the recording device's whole input kept beside
// it, the loop check as soon as its second has come back, and the analysis
// once the whole capture is in. The window and the command line drive the
// same object from their 100 ms timer, on the thread that made it; only the
// analysis may run elsewhere (ReportAnalyser.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/StallWatch.h"
#include "measure/ExportFlow.h"
#include "measure/MeasureBench.h"
#include "measure/report/FormatReportRun.h"
#include "measure/report/ReportAnalyser.h"
#include "report/InputCalibration.h"
#include "report/ReportAnalysis.h"
#include "report/ReportFiles.h"
#include "report/StreamBuffering.h"

namespace brevanto {

class ReportRun {
 public:
  // The recording slot whose input is kept.
  static constexpr int Slot = 2;

  // The analysis runs where `analyser` runs it: at once inside Step unless
  // another is given.
  explicit ReportRun(const MeasureBench& bench, std::unique_ptr<ReportAnalyser> analyser = AnalyseAtOnce());

  // Starts playing the stimulus. Both the playback device and the recording
  // device of slot 2 must be open: otherwise nothing starts and the reason is
  // returned. `trace`: the unit under test, saved with the report.
  // A `choice` other than the window's own 44.1 kHz 16-bit 1,2 runs on
  // streams of the run's own at that format (FormatReportRun), on the
  // chosen playback device and slot 2's, through the layer SetFormatRoad
  // gave; a device that does not take it is refused naming what it takes.
  std::optional<std::string> Start(const report::Traceability& trace = {}, const ReportFormatChoice& choice = {});
  // The workbench's device layer, which outlives the run, for a choice at
  // another format.
  void SetFormatRoad(DeviceLayer& layer) { layer_ = &layer; }
  // The playback device's volume, 0..65535, read under the engine lock when
  // a run starts: the report states it, and a run at another format plays
  // at it. Without one a run plays at full scale and states no volume.
  void SetPlaybackVolume(std::function<int(const DeviceState&)> volume) { volume_ = std::move(volume); }
  // Stops a run early, during the analysis too; its report is not made.
  void Stop();
  // The 100 ms step while a run goes on; once the capture is in, it begins
  // the analysis, and takes its report when the analyser has it.
  void Step();

  // True until the report is taken, or the run stopped or refused.
  bool Running() const { return running_; }
  // The capture is in and the analysis not yet done.
  bool Analysing() const { return atFormat_ ? atFormat_->Analysing() : analysing_; }
  // 0..1 of the capture taken.
  double Progress() const { return progress_; }
  // The step's name as the user sees it: the segment coming back now.
  const std::string& StepName() const { return stepName_; }
  // The report of the last run that ended by itself: a refusal when the loop
  // check failed, the recording device stopped delivering (StallWatch) or
  // the analysis failed, the whole report otherwise.
  const std::optional<report::Report>& Result() const { return result_; }
  // The devices of the last run started and when it ended, and the input's
  // calibration its result has.
  const report::ReportContext& Context() const { return context_; }

  // The measuring input's calibration file (`name` as the report states it)
  // and full-scale voltage, applied to the result from now on: to the
  // result there is (as the analysis left it), and to each one after.
  void SetInputCalibration(report::InputCalibration input, std::string name);

  // Save Report: the HTML page at `htmlPath` and the JSON file beside it,
  // both even when one fails; throws FileError naming each path it could
  // not write. Nothing without a result.
  void SaveFiles(const std::string& htmlPath) const;
  static SaveRequest SaveFilesRequest();

 private:
  struct Taken {
    int64_t Frames = 0;  // capture frames kept
    std::optional<int64_t> Offset;
    report::StreamWait Playback, Recording;  // as the streams told
  };
  Taken Look();
  int64_t OffsetOrLeadIn(const Taken& t);
  std::vector<int16_t> CapturePrefix(int64_t frames);
  void StopTap();
  void BeginAnalysis(const Taken& taken, int64_t offset);
  void Finish(report::Report r);
  std::optional<std::string> StartAtFormat(const ReportFormatChoice& choice, double volume);
  void StepAtFormat();

  const MeasureBench bench_;
  Engine& engine_;
  std::unique_ptr<ReportAnalyser> analyser_;
  DeviceLayer* layer_ = nullptr;
  std::function<int(const DeviceState&)> volume_;
  // The run at a chosen format, while it goes on.
  std::unique_ptr<FormatReportRun> atFormat_;
  std::shared_ptr<const report::Stimulus> stimulus_;
  std::shared_ptr<const std::vector<int16_t>> samples_;
  bool running_ = false;
  bool analysing_ = false;
  StallWatch stall_;  // on the capture frames kept
  bool checked_ = false;
  int64_t neededFrames_ = 0;  // stimulus frames back when the capture is complete
  double progress_ = 0;
  std::string stepName_;
  std::optional<report::Report> analysed_;  // the result before the input's calibration
  std::optional<report::Report> result_;
  report::InputCalibration input_;
  report::ReportContext context_;
};

}  // namespace brevanto
