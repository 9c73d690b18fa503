#pragma once
// The sound card report's analysis: from the stimulus and the stereo capture
// of the whole loop to the report record. No engine, no windows; any thread.
//
// The capture is what the input recorded, interleaved left, right, from its
// first frame, at the stimulus's rate: 16-bit samples, wide ones
// (left-justified in 32 bits, as 24 and 32-bit streams give them) or floats;
// any of them whatever format the stimulus was played at. `captureOffset` is
// how many capture frames were recorded before the stimulus's first frame
// was played, as far as the caller knows (0 when it does not: the latency
// then includes the difference).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "report/ReportRecord.h"
#include "report/ReportStimulus.h"

namespace brevanto::report {

struct ChannelLevels {
  double ToneDbfs = -300;  // the 1 kHz tone received
  double PeakDbfs = -300;  // the highest sample received
};

struct LoopCheck {
  // Set when the tone does not come back as the analysis needs it: not at
  // all, later than MaxLatencyFrames, clipped, buried in noise or
  // distorted, each said as found.
  std::optional<std::string> Refusal;
  std::array<ChannelLevels, 2> Levels;  // left, right
  // Without a refusal: where the tone began to come back on the later
  // channel, in capture frames after the offset, to 10 ms.
  std::optional<int64_t> ArrivalFrames;
};

// The check made on the first LoopCheckFrames(rate) of the capture (from
// the offset on), so that a player can stop as soon as it fails.
LoopCheck CheckLoop(std::span<const int16_t> capture, int64_t captureOffset = 0, int rate = ReportRate);
LoopCheck CheckLoop(std::span<const int32_t> capture, int64_t captureOffset = 0, int rate = ReportRate);
LoopCheck CheckLoop(std::span<const float> capture, int64_t captureOffset = 0, int rate = ReportRate);

// The capture frames (from the offset on) a run needs after `check` passed:
// all of CaptureFrames(rate), or, when the check saw the tone come back,
// only the stimulus that much later and a quarter second more (the loop's
// impulse peaks a little after its tone starts, and the last segment rings
// on).
int64_t NeededCaptureFrames(const LoopCheck& check, int rate = ReportRate);

// Everything, from the capture of the whole stimulus (CaptureFrames() from
// the offset on, or the stimulus as late as the loop's latency brings it;
// a shorter one loses the last segments' figures, with a warning). A refused loop check gives a report with only the
// refusal. `stimulus` is MakeStimulus()'s, whose format the report states;
// another length throws std::invalid_argument.
Report Analyze(const Stimulus& stimulus, std::span<const int16_t> capture, int64_t captureOffset = 0);
Report Analyze(const Stimulus& stimulus, std::span<const int32_t> capture, int64_t captureOffset = 0);
Report Analyze(const Stimulus& stimulus, std::span<const float> capture, int64_t captureOffset = 0);

}  // namespace brevanto::report
