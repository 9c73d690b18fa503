#include "measure/report/FormatReportRun.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "report/StreamBuffering.h"

namespace brevanto {

namespace {

// As the tick's report (ReportRun.cpp), in seconds at the chosen rate:
// silence before the stimulus, room for the frames recorded before it was
// played, and the stamp taken 1.5 s in.
constexpr double LeadInSeconds = 0.3;
constexpr double OffsetRoomSeconds = 1;
constexpr double StampSeconds = 1.5;

const char* const UnknownOffsetWarning =
    "The devices did not tell when they played and recorded: the latency includes the time between starting "
    "to record and starting to play.";

int64_t FramesAt(double seconds, uint32_t rate) { return std::llround(seconds * rate); }

// The stimulus in the floats a stream carries: each integer sample over
// its format's full scale, so the stream's rounding gives it back exactly
// (a 32-bit one to the float's 24 bits).
std::vector<float> StreamFloats(const report::Stimulus& s, int64_t leadIn) {
  std::vector<float> out(static_cast<size_t>(2 * leadIn), 0.0f);
  out.reserve(out.size() + static_cast<size_t>(2 * s.Frames()));
  for (int16_t v : s.Samples) out.push_back(static_cast<float>(v / 32768.0));
  for (int32_t v : s.Wide) out.push_back(static_cast<float>(v / 2147483648.0));
  out.insert(out.end(), s.Floats.begin(), s.Floats.end());
  return out;
}

// The capture in the samples of the stimulus's format, which the analysis
// reads at that format's full scale.
template <typename Job>
auto WithCapture(const report::Format& f, const std::vector<float>& capture, Job job) {
  if (f.Float) return job(std::span<const float>(capture));
  if (f.Bits == 16) {
    std::vector<int16_t> narrow(capture.size());
    for (size_t i = 0; i < capture.size(); ++i) {
      narrow[i] = static_cast<int16_t>(std::clamp(std::lrint(capture[i] * 32768.0), -32768L, 32767L));
    }
    return job(std::span<const int16_t>(narrow));
  }
  std::vector<int32_t> wide(capture.size());
  for (size_t i = 0; i < capture.size(); ++i) {
    wide[i] = static_cast<int32_t>(std::clamp(std::llrint(capture[i] * 2147483648.0), -2147483648LL, 2147483647LL));
  }
  return job(std::span<const int32_t>(wide));
}

}  // namespace

report::Format ReportFormatOf(const ReportFormatChoice& choice) {
  return {static_cast<int>(choice.Rate), SignificantBits(choice.Format), IsFloat(choice.Format)};
}

OpenStatus FormatReportRun::Start(int playback, int recording, const ReportFormatChoice& choice, double volume,
                                  const BufferRequest& buffering) {
  if (running_) return {};
  const report::Format format = ReportFormatOf(choice);
  stimulus_ = std::make_shared<const report::Stimulus>(report::MakeStimulus(format));
  const uint32_t rate = choice.Rate;
  const int64_t leadIn = FramesAt(LeadInSeconds, rate);
  DuplexPlan plan;
  plan.Format = {rate, choice.Format, 2};
  plan.OutPair = choice.OutPair;
  plan.InPair = choice.InPair;
  plan.Stimulus = std::make_shared<const std::vector<float>>(StreamFloats(*stimulus_, leadIn));
  plan.Volume = volume;
  plan.CaptureFrames = leadIn + report::CaptureFrames(format.Rate) + FramesAt(OffsetRoomSeconds, rate);
  plan.StampFrames = FramesAt(StampSeconds, rate);
  plan.BufferMicros = buffering.BufferMicros;
  plan.PeriodMicros = buffering.PeriodMicros;
  OpenResult<DuplexRun> opened = layer_.OpenDuplex(playback, recording, plan);
  if (!opened.Device) return opened;
  duplex_ = std::move(opened.Device);
  streams_ = {};
  running_ = true;
  checked_ = false;
  neededFrames_ = report::CaptureFrames(format.Rate);
  progress_ = 0;
  result_.reset();
  stall_.Start(0, clock_.NowMicros());
  return {};
}

void FormatReportRun::Stop() {
  duplex_.reset();
  if (analysing_) {
    analyser_.Drop();
    analysing_ = false;
  }
  running_ = false;
}

// A device that can not tell when it plays or records gives no offset: the
// capture is then taken from where the stimulus would be had both streams
// started together, which the playback can only have done later.
int64_t FormatReportRun::Offset() const {
  return streams_.OffsetFrames.value_or(0) + FramesAt(LeadInSeconds, static_cast<uint32_t>(stimulus_->Of.Rate));
}

void FormatReportRun::Step() {
  if (!running_) return;
  if (analysing_) {
    if (std::optional<report::Report> r = analyser_.Take()) {
      analysing_ = false;
      Finish(std::move(*r));
    }
    return;
  }
  duplex_->Pump();
  streams_ = duplex_->Progress();
  if (streams_.Failure) {
    report::Report failed;
    failed.Refusal = *streams_.Failure;
    Finish(std::move(failed));
    return;
  }
  if (stall_.Stalled(static_cast<uint64_t>(streams_.CapturedFrames), clock_.NowMicros())) {
    report::Report stalled;
    stalled.Refusal = StallWatch::Message;
    Finish(std::move(stalled));
    return;
  }
  const int rate = stimulus_->Of.Rate;
  const int64_t offset = Offset();
  const int64_t back = std::max<int64_t>(0, streams_.CapturedFrames - offset);
  progress_ = std::min(1.0, static_cast<double>(back) / static_cast<double>(neededFrames_));
  if (!checked_ && back >= report::LoopCheckFrames(rate)) {
    checked_ = true;
    const report::LoopCheck check =
        WithCapture(stimulus_->Of, duplex_->Captured(streams_.CapturedFrames),
                    [offset, rate](auto capture) { return report::CheckLoop(capture, offset, rate); });
    if (check.Refusal) {
      report::Report refused;
      refused.Refusal = check.Refusal;
      Finish(std::move(refused));
      return;
    }
    neededFrames_ = report::NeededCaptureFrames(check, rate);
  }
  if (back < neededFrames_) return;
  auto capture = std::make_shared<const std::vector<float>>(duplex_->Captured(offset + neededFrames_));
  duplex_.reset();  // the streams close before the analysis
  analysing_ = true;
  // The job owns what it reads: a run stopped meanwhile takes nothing from
  // under it.
  analyser_.Begin([stimulus = stimulus_, capture, offset, streams = streams_] {
    report::Report r;
    try {
      r = WithCapture(stimulus->Of, *capture,
                      [&stimulus, offset](auto c) { return report::Analyze(*stimulus, c, offset); });
    } catch (const std::exception& e) {
      r.Refusal = std::string("The analysis failed: ") + e.what();
      return r;
    }
    if (!streams.OffsetFrames) {
      r.Warnings.push_back({report::WarningKind::UnknownTiming, std::nullopt, UnknownOffsetWarning});
    } else {
      report::AddStreamBuffering(r, report::WaitBetween(streams.PlaybackFirst, streams.Playback),
                                 report::WaitBetween(streams.CaptureFirst, streams.Capture));
    }
    return r;
  });
  // An analyser that ran it at once has the report now.
  Step();
}

void FormatReportRun::Finish(report::Report r) {
  Stop();
  result_ = std::move(r);
  report::ApplyInputCalibration(*result_, input_);
  progress_ = 1;
}

}  // namespace brevanto
