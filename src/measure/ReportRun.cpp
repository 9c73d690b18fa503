#include "measure/ReportRun.h"

#include <algorithm>

#include "engine/StimulusTap.h"
#include "files/AtomicFile.h"

namespace brevanto {

namespace {

// Room in the capture for the frames recorded before the stimulus's first
// frame was played: the devices' buffering, far less than a second.
constexpr int64_t OffsetRoomFrames = report::ReportRate;

const char* const UnknownOffsetWarning =
    "The devices do not tell when they play and record: the latency includes the time between starting "
    "to record and starting to play.";

std::shared_ptr<const report::Stimulus> TheStimulus() {
  static const auto stimulus = std::make_shared<const report::Stimulus>(report::MakeStimulus());
  return stimulus;
}

std::string SegmentAt(int64_t frame) {
  for (const report::Segment& s : report::ReportSchedule()) {
    if (frame < s.End()) return s.Name;
  }
  return "Waiting for the end of the recording";
}

}  // namespace

ReportRun::ReportRun(Engine& engine) : engine_(engine) {}

std::optional<std::string> ReportRun::Start() {
  if (running_) return std::nullopt;
  if (!stimulus_) {
    stimulus_ = TheStimulus();
    samples_ = std::shared_ptr<const std::vector<int16_t>>(stimulus_, &stimulus_->Samples);
  }
  {
    auto lock = engine_.Lock();
    SignalState& s = engine_.State();
    if (!s.PlaybackOpen) return "The playback device is not open.";
    if (!s.RecDeviceOpen[Slot]) return "The recording device is not open.";
    StartStimulusTap(s, samples_, Slot, report::CaptureFrames() + OffsetRoomFrames);
    context_ = {s.PlaybackDeviceName, s.RecDeviceName[Slot], {}};
  }
  running_ = true;
  checked_ = false;
  progress_ = 0;
  stepName_ = report::ReportSchedule().front().Name;
  result_.reset();
  return std::nullopt;
}

void ReportRun::Stop() {
  if (!running_) return;
  auto lock = engine_.Lock();
  StopStimulusTap(engine_.State());
  engine_.State().Tap.Capture = {};
  running_ = false;
}

ReportRun::Taken ReportRun::Look() {
  auto lock = engine_.Lock();
  const StimulusTap& tap = engine_.State().Tap;
  return {static_cast<int64_t>(tap.Capture.size() / 2), CaptureOffsetFrames(tap)};
}

// A device that can not tell when it plays or records gives no offset: the
// loop check and the analysis then take the capture from its first frame.
int64_t ReportRun::OffsetOr0(const Taken& t) { return t.Offset.value_or(0); }

std::vector<int16_t> ReportRun::CapturePrefix(int64_t frames) {
  auto lock = engine_.Lock();
  const std::vector<int16_t>& capture = engine_.State().Tap.Capture;
  return {capture.begin(), capture.begin() + 2 * frames};
}

void ReportRun::Step() {
  if (!running_) return;
  const Taken taken = Look();
  const int64_t offset = OffsetOr0(taken);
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
  ReplaceFileContent(htmlPath, report::ReportHtml(*result_, context_));
  ReplaceFileContent(report::JsonPathBeside(htmlPath), report::ReportJson(*result_, context_));
}

SaveRequest ReportRun::SaveFilesRequest() {
  return {"Save Report", "HTML files (*.html)", "html", "report.html", ".html"};
}

}  // namespace brevanto
