#include "measure/report/ReportRun.h"

#include <algorithm>
#include <exception>

#include "engine/StallWatch.h"
#include "engine/StimulusTap.h"
#include "measure/report/ReportFormatChoices.h"
#include "report/StreamBuffering.h"

namespace brevanto {

namespace {

// Room in the capture for the frames recorded before the stimulus's first
// frame was played: the devices' buffering, far less than a second.
constexpr int64_t OffsetRoomFrames = report::ReportRate;

// Silence played before the stimulus: the loop check's tone then comes back
// after silence, not after whatever the generator played before, even when
// the devices can not tell when they played and recorded.
constexpr int64_t LeadInFrames = 3 * BlockFramesConst;

// The blocks whose times place the capture against the stimulus: 1.5 s in,
// when a sound server's streams, just started, tell their delays right
// (earlier they may be a quarter of a second off), and well before the
// loop check needs them.
constexpr int StampBlock = 15;

const char* const UnknownOffsetWarning =
    "The devices did not tell when they played and recorded: the latency includes the time between starting "
    "to record and starting to play.";

std::shared_ptr<const report::Stimulus> TheStimulus() {
  static const auto stimulus = std::make_shared<const report::Stimulus>(report::MakeStimulus());
  return stimulus;
}

std::shared_ptr<const std::vector<int16_t>> WithLeadIn(const report::Stimulus& stimulus) {
  auto played = std::make_shared<std::vector<int16_t>>(static_cast<size_t>(2 * LeadInFrames), int16_t{0});
  played->insert(played->end(), stimulus.Samples.begin(), stimulus.Samples.end());
  return played;
}

// The analysis as a job of its own: it owns what it reads, so a run stopped
// meanwhile, or gone, takes nothing from under it, and a failure becomes the
// report's refusal rather than an exception on some other thread.
report::Report AnalyseCapture(const std::shared_ptr<const report::Stimulus>& stimulus,
                              const std::vector<int16_t>& capture, int64_t offset, bool offsetKnown,
                              const report::StreamWait& playback, const report::StreamWait& recording) {
  report::Report r;
  try {
    r = report::Analyze(*stimulus, capture, offset);
  } catch (const std::exception& e) {
    r.Refusal = std::string("The analysis failed: ") + e.what();
    return r;
  }
  if (!offsetKnown) {
    r.Warnings.push_back({report::WarningKind::UnknownTiming, std::nullopt, UnknownOffsetWarning});
  } else {
    report::AddStreamBuffering(r, playback, recording);
  }
  return r;
}

std::string SegmentAt(int64_t frame) {
  for (const report::Segment& s : report::ReportSchedule()) {
    if (frame < s.End()) return s.Name;
  }
  return "Waiting for the end of the recording";
}

}  // namespace

ReportRun::ReportRun(const MeasureBench& bench, std::unique_ptr<ReportAnalyser> analyser)
    : bench_(bench), engine_(bench.Engine), analyser_(std::move(analyser)) {}

std::optional<std::string> ReportRun::Start(const report::Traceability& trace, const ReportFormatChoice& choice) {
  if (running_) return std::nullopt;
  std::optional<double> volumePercent;
  if (volume_) {
    auto lock = engine_.Lock();
    volumePercent = volume_(engine_.State()) * 100.0 / 65535;
  }
  if (!IsDefaultChoice(choice)) {
    if (auto refused = StartAtFormat(choice, volumePercent.value_or(100) / 100)) return refused;
    context_.VolumePercent = volumePercent;
    {
      // The tick's streams, where open, play silence meanwhile: on a sound
      // server's device they would mix into the loop measured.
      auto lock = engine_.Lock();
      StartStimulusTap(engine_.State().Tap, std::make_shared<const std::vector<int16_t>>(), Slot, 0);
    }
    context_.Date.clear();
    context_.Trace = trace;
    running_ = true;
    analysing_ = false;
    progress_ = 0;
    stepName_ = "Measuring at " + RateText(choice.Rate) + ", " + FormatText(choice.Format);
    analysed_.reset();
    result_.reset();
    return std::nullopt;
  }
  if (!stimulus_) {
    stimulus_ = TheStimulus();
    samples_ = WithLeadIn(*stimulus_);
  }
  {
    auto lock = engine_.Lock();
    const DeviceState& devices = engine_.State();
    if (!devices.PlaybackOpen) return "The playback device is not open.";
    if (!devices.RecDeviceOpen[Slot]) return "The recording device is not open.";
    StartStimulusTap(engine_.State().Tap, samples_, Slot, LeadInFrames + report::CaptureFrames() + OffsetRoomFrames,
                     StampBlock);
    context_.PlaybackDevice = bench_.Playback.PlaybackDeviceName;
    context_.RecordingDevice = bench_.Recording.RecDeviceName[Slot];
    context_.Date.clear();
    context_.Trace = trace;
    context_.VolumePercent = volumePercent;
  }
  running_ = true;
  analysing_ = false;
  checked_ = false;
  stall_.Start(0, engine_.GetClock().NowMicros());
  neededFrames_ = report::CaptureFrames();
  progress_ = 0;
  stepName_ = report::ReportSchedule().front().Name;
  analysed_.reset();
  result_.reset();
  return std::nullopt;
}

std::optional<std::string> ReportRun::StartAtFormat(const ReportFormatChoice& choice, double volume) {
  if (!layer_) return "This report runs at 44.1 kHz, 16-bit, on channels 1,2 only.";
  const int playback = bench_.Playback.PlaybackDeviceIndex;
  const int recording = bench_.Recording.RecDeviceIndex2;
  if (!HasCapsRecord(playback) || playback >= bench_.Playback.OutDeviceCount) return "No playback device is chosen.";
  if (!HasCapsRecord(recording) || recording >= bench_.Recording.InDeviceCount) {
    return "No recording device is chosen.";
  }
  auto run = std::make_unique<FormatReportRun>(*layer_, engine_.GetClock(), *analyser_);
  const OpenStatus opened = run->Start(playback, recording, choice, volume);
  if (opened.Code != DeviceOk) {
    // A card's device opens once: the main window's streams may hold it.
    const std::string busy =
        opened.Code == DeviceBusy ? " If the main window has it open, close it there and start again." : "";
    return "The report at " + ReportFormatOf(choice).Text() + ", output channels " + PairText(choice.OutPair) +
           ", input channels " + PairText(choice.InPair) + " can not start: " + opened.Text + busy;
  }
  atFormat_ = std::move(run);
  context_.PlaybackDevice = bench_.Playback.OutCaps[static_cast<size_t>(playback + 1)].ProductName;
  context_.RecordingDevice = bench_.Recording.InCaps[static_cast<size_t>(recording + 1)].ProductName;
  return std::nullopt;
}

void ReportRun::StepAtFormat() {
  atFormat_->Step();
  progress_ = atFormat_->Progress();
  if (atFormat_->Analysing()) stepName_ = "Analysing";
  if (atFormat_->Running()) return;
  report::Report r = *atFormat_->Result();
  Finish(std::move(r));
}

void ReportRun::Stop() {
  if (!running_) return;
  if (atFormat_) {
    atFormat_->Stop();  // drops an analysis begun
    atFormat_.reset();
    StopTap();
    running_ = false;
    return;
  }
  if (analysing_) {
    analyser_->Drop();
    analysing_ = false;
  } else {
    StopTap();
  }
  running_ = false;
}

void ReportRun::StopTap() {
  auto lock = engine_.Lock();
  StopStimulusTap(engine_.State().Tap);
  engine_.State().Tap.Capture = {};
}

ReportRun::Taken ReportRun::Look() {
  auto lock = engine_.Lock();
  const StimulusTap& tap = engine_.State().Tap;
  std::optional<int64_t> offset = CaptureOffsetFrames(tap);
  if (offset) *offset += LeadInFrames;
  return {static_cast<int64_t>(tap.Capture.size() / 2), offset,
          report::WaitBetween(tap.PlaybackTimingFirst, tap.PlaybackTiming),
          report::WaitBetween(tap.CaptureTimingFirst, tap.CaptureTiming)};
}

// A device that can not tell when it plays or records gives no offset: the
// loop check and the analysis then take the capture from where the stimulus
// would be had the first frame kept been recorded as the first frame of
// lead-in played, which it can only have been earlier.
int64_t ReportRun::OffsetOrLeadIn(const Taken& t) { return t.Offset.value_or(LeadInFrames); }

std::vector<int16_t> ReportRun::CapturePrefix(int64_t frames) {
  auto lock = engine_.Lock();
  const std::vector<int16_t>& capture = engine_.State().Tap.Capture;
  return {capture.begin(), capture.begin() + 2 * frames};
}

void ReportRun::Step() {
  if (!running_) return;
  if (atFormat_) return StepAtFormat();
  if (analysing_) {
    if (std::optional<report::Report> r = analyser_->Take()) {
      analysing_ = false;
      Finish(std::move(*r));
    }
    return;
  }
  const Taken taken = Look();
  if (stall_.Stalled(static_cast<uint64_t>(taken.Frames), engine_.GetClock().NowMicros())) {
    report::Report stalled;
    stalled.Refusal = StallWatch::Message;
    Finish(std::move(stalled));
    return;
  }
  const int64_t offset = OffsetOrLeadIn(taken);
  const int64_t back = std::max<int64_t>(0, taken.Frames - offset);  // stimulus frames come back so far
  progress_ = std::min(1.0, static_cast<double>(back) / static_cast<double>(neededFrames_));
  stepName_ = SegmentAt(back);
  if (!checked_ && back >= report::LoopCheckFrames()) {
    checked_ = true;
    const report::LoopCheck check = report::CheckLoop(CapturePrefix(taken.Frames), offset);
    if (check.Refusal) {
      report::Report refused;
      refused.Refusal = check.Refusal;
      Finish(std::move(refused));
      return;
    }
    neededFrames_ = report::NeededCaptureFrames(check);
  }
  if (back < neededFrames_) return;
  BeginAnalysis(taken, offset);
}

void ReportRun::BeginAnalysis(const Taken& taken, int64_t offset) {
  auto capture = std::make_shared<const std::vector<int16_t>>(CapturePrefix(offset + neededFrames_));
  StopTap();
  stepName_ = "Analysing";
  analysing_ = true;
  analyser_->Begin([stimulus = stimulus_, capture, offset, known = taken.Offset.has_value(), taken] {
    return AnalyseCapture(stimulus, *capture, offset, known, taken.Playback, taken.Recording);
  });
  // An analyser that ran it at once has the report now.
  Step();
}

void ReportRun::SetInputCalibration(report::InputCalibration input, std::string name) {
  input_ = std::move(input);
  context_.CalibrationFile = input_.Chain ? std::move(name) : "";
  context_.FullScaleVolts = input_.FullScaleVolts;
  if (!analysed_) return;
  result_ = analysed_;
  report::ApplyInputCalibration(*result_, input_);
}

void ReportRun::Finish(report::Report r) {
  Stop();
  analysed_ = std::move(r);
  result_ = analysed_;
  report::ApplyInputCalibration(*result_, input_);
  context_.Date = report::ReportDate();
  progress_ = 1;
  stepName_ = result_->Refusal ? "Refused" : "Done";
}

}  // namespace brevanto

namespace brevanto {

void ReportRun::SaveFiles(const std::string& htmlPath) const {
  if (!result_) return;
  report::SaveReportFiles(*result_, context_, {htmlPath, report::JsonPathBeside(htmlPath)});
}

SaveRequest ReportRun::SaveFilesRequest() {
  return {"Save Report", "HTML files (*.html)", "html", "report.html", ".html"};
}

}  // namespace brevanto
