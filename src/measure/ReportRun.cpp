#include "measure/ReportRun.h"

#include <algorithm>

#include "engine/StimulusTap.h"
#include "files/OutputFile.h"

namespace brevanto {

namespace {

// Room in the capture for the frames recorded before the stimulus's first
// frame was played: the devices' buffering, far less than a second.
constexpr int64_t OffsetRoomFrames = report::ReportRate;

// Silence played before the stimulus: the loop check's tone then comes back
// after silence, not after whatever the generator played before, even when
// the devices can not tell when they played and recorded.
constexpr int64_t LeadInFrames = 3 * BlockFramesConst;

// A recording device that delivers nothing for this long has stopped (closed,
// unplugged, or behind a stuck sound server): the run could never end.
constexpr int64_t StalledMicros = 3000000;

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

std::string SegmentAt(int64_t frame) {
  for (const report::Segment& s : report::ReportSchedule()) {
    if (frame < s.End()) return s.Name;
  }
  return "Waiting for the end of the recording";
}

}  // namespace

ReportRun::ReportRun(const MeasureBench& bench) : bench_(bench), engine_(bench.Engine) {}

std::optional<std::string> ReportRun::Start() {
  if (running_) return std::nullopt;
  if (!stimulus_) {
    stimulus_ = TheStimulus();
    samples_ = WithLeadIn(*stimulus_);
  }
  {
    auto lock = engine_.Lock();
    const DeviceState& devices = engine_.State();
    if (!devices.PlaybackOpen) return "The playback device is not open.";
    if (!devices.RecDeviceOpen[Slot]) return "The recording device is not open.";
    StartStimulusTap(engine_.State().Tap, samples_, Slot, LeadInFrames + report::CaptureFrames() + OffsetRoomFrames);
    context_ = {bench_.Playback.PlaybackDeviceName, bench_.Recording.RecDeviceName[Slot], {}};
  }
  running_ = true;
  checked_ = false;
  keptFrames_ = 0;
  keptAtMicros_ = engine_.GetClock().NowMicros();
  progress_ = 0;
  stepName_ = report::ReportSchedule().front().Name;
  result_.reset();
  return std::nullopt;
}

void ReportRun::Stop() {
  if (!running_) return;
  auto lock = engine_.Lock();
  StopStimulusTap(engine_.State().Tap);
  engine_.State().Tap.Capture = {};
  running_ = false;
}

ReportRun::Taken ReportRun::Look() {
  auto lock = engine_.Lock();
  const StimulusTap& tap = engine_.State().Tap;
  std::optional<int64_t> offset = CaptureOffsetFrames(tap);
  if (offset) *offset += LeadInFrames;
  return {static_cast<int64_t>(tap.Capture.size() / 2), offset};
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
  const Taken taken = Look();
  const int64_t now = engine_.GetClock().NowMicros();
  if (taken.Frames != keptFrames_) {
    keptFrames_ = taken.Frames;
    keptAtMicros_ = now;
  } else if (now - keptAtMicros_ >= StalledMicros) {
    report::Report stalled;
    stalled.Refusal = "The recording device delivered no audio for 3 s: the report stopped.";
    Finish(std::move(stalled));
    return;
  }
  const int64_t offset = OffsetOrLeadIn(taken);
  const int64_t back = std::max<int64_t>(0, taken.Frames - offset);  // stimulus frames come back so far
  progress_ = std::min(1.0, static_cast<double>(back) / static_cast<double>(report::CaptureFrames()));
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
  }
  if (back < report::CaptureFrames()) return;
  std::vector<int16_t> capture = CapturePrefix(offset + report::CaptureFrames());
  Stop();
  stepName_ = "Analysing";
  report::Report r = report::Analyze(*stimulus_, capture, offset);
  if (!taken.Offset)
    r.Warnings.push_back({report::WarningKind::UnknownTiming, report::Channel::Left, UnknownOffsetWarning});
  Finish(std::move(r));
}

void ReportRun::Finish(report::Report r) {
  Stop();
  result_ = std::move(r);
  context_.Date = report::ReportDate();
  progress_ = 1;
  stepName_ = result_->Refusal ? "Refused" : "Done";
}

}  // namespace brevanto

namespace brevanto {

void ReportRun::SaveFiles(const std::string& htmlPath) const {
  if (!result_) return;
  WriteOutputFile(htmlPath, report::ReportHtml(*result_, context_));
  WriteOutputFile(report::JsonPathBeside(htmlPath), report::ReportJson(*result_, context_));
}

SaveRequest ReportRun::SaveFilesRequest() {
  return {"Save Report", "HTML files (*.html)", "html", "report.html", ".html"};
}

}  // namespace brevanto
