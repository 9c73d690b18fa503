#pragma once
// The sound card report at a chosen rate, sample format and channel pairs,
// on the measurement road (FormatStreams.h) rather than the tick: the
// stimulus made at the format is played on the output pair while the input
// pair is recorded, the loop check runs as soon as its second is back, and
// the analysis at the format once the whole capture is in. The window's
// 16-bit 44.1 kHz report (ReportRun.h) is untouched by it. Driven from a
// 100 ms step on the thread that made it; the analysis runs inside Step.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/DeviceLayer.h"
#include "engine/Clock.h"
#include "engine/StallWatch.h"
#include "measure/report/ReportAnalyser.h"
#include "report/InputCalibration.h"
#include "report/ReportAnalysis.h"
#include "report/ReportJson.h"

namespace brevanto {

struct ReportFormatChoice {
  uint32_t Rate = 44100;
  SampleFormat Format = SampleFormat::S16;
  ChannelPair OutPair{0, 1};
  ChannelPair InPair{0, 1};
};

// The report's format for the choice.
report::Format ReportFormatOf(const ReportFormatChoice& choice);

class FormatReportRun {
 public:
  // `layer` and `clock` are the workbench's; both outlive the run. The
  // analysis runs inside Step, or where `analyser` (which outlives the
  // run) runs it.
  FormatReportRun(DeviceLayer& layer, Clock& clock)
      : layer_(layer), clock_(clock), own_(AnalyseAtOnce()), analyser_(*own_) {}
  FormatReportRun(DeviceLayer& layer, Clock& clock, ReportAnalyser& analyser)
      : layer_(layer), clock_(clock), analyser_(analyser) {}

  // Opens both streams on the listed devices and starts playing. A refusal
  // comes back with the device's code (DeviceBadFormat: the format, rate
  // or channel pair, naming what the device takes) and nothing starts.
  // `volume`: 0..1 on both channels; `buffering` as asked (zero: the
  // road's own).
  OpenStatus Start(int playback, int recording, const ReportFormatChoice& choice, double volume = 1,
                   const BufferRequest& buffering = {});
  void Stop();
  // The 100 ms step: moves the streams, watches the recording device, runs
  // the loop check, and the analysis once the capture is in.
  void Step();

  bool Running() const { return running_; }
  // The capture is in and the analysis not yet done.
  bool Analysing() const { return analysing_; }
  double Progress() const { return progress_; }
  const std::optional<report::Report>& Result() const { return result_; }
  // How often the streams ran dry or over so far.
  uint32_t Underruns() const { return streams_.Underruns; }
  uint32_t Overruns() const { return streams_.Overruns; }

  void SetInputCalibration(report::InputCalibration input) { input_ = std::move(input); }

 private:
  void Finish(report::Report r);
  int64_t Offset() const;

  DeviceLayer& layer_;
  Clock& clock_;
  std::unique_ptr<ReportAnalyser> own_;
  ReportAnalyser& analyser_;
  std::unique_ptr<DuplexRun> duplex_;
  std::shared_ptr<const report::Stimulus> stimulus_;
  DuplexProgress streams_;
  StallWatch stall_;
  bool running_ = false;
  bool analysing_ = false;
  bool checked_ = false;
  int64_t neededFrames_ = 0;
  double progress_ = 0;
  std::optional<report::Report> result_;
  report::InputCalibration input_;
};

}  // namespace brevanto
