#pragma once
// Checks of the path between output and input, made on the analysed loop:
// channels crossed, one channel upside down, a band cut off by a resampler,
// channels of different level, a DC offset. Each makes some figures mean
// something other than their captions say, so each is a warning with its
// own code. Pure functions of the analysis's findings; any thread.

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "report/ChannelAnalysis.h"
#include "report/ReportFigures.h"
#include "report/ReportRecord.h"
#include "report/SweepDeconvolution.h"

namespace brevanto::report {

// The left and right levels at 1 kHz may differ by this much.
constexpr double LevelMismatchDb = 0.5;
// A DC offset above this is named.
constexpr double DcOffsetDbfs = -60;
// A channel's sweep comes back on the other input at least this much
// stronger than on its own when the channels are crossed.
constexpr double SwappedByDb = 20;

// Whether what was played on the left came back on the right input and what
// was played on the right on the left, from both sweeps' impulse responses
// on both inputs. `left` and `right` are the inputs as recorded.
bool ChannelsSwapped(const SweepDeconvolver& d, const CapturedChannel& left, const CapturedChannel& right);

// Where `response` (dB against 1 kHz, rising frequency) falls off a steep
// edge above 1 kHz: the frequency where it first falls 3 dB, when it falls
// on to 20 dB down within half an octave of that and stays there to the
// curve's end. An 8th-order low-pass is that steep; the gentle roll-off of
// a converter's or a cable's low-pass is not. Nothing when there is no such
// edge.
std::optional<double> SteepEdgeHz(std::span<const CurvePoint> response);

// The path checks' warnings on both channels, in a fixed order: crossed
// channels (when `swapped`), then per channel polarity, band edge and DC
// offset, then a level difference between the channels.
std::vector<Warning> PathWarnings(const std::array<ChannelSummary, 2>& channels, bool swapped);

}  // namespace brevanto::report
