/*
 * Holds helpers for the measurement streams: choosing a channel count, cutting frames out of kept
 * capture, and the text for a channel pair and for its refusal.
 */
#include "audio/FormatStreams.h"

#include <algorithm>

namespace brevanto {

std::optional<int> ChannelsFor(const std::vector<int>& takes, const DuplexPlan& plan, bool playback) {
  const ChannelPair& pair = playback ? plan.OutPair : plan.InPair;
  // Example: pair {2,3} needs at least 4; with takes {2,4,8} the result is 4. The first fitting
  // entry in `takes` order is returned.
  const int least = std::max({2, pair[0] + 1, pair[1] + 1});
  for (int n : takes) {
    if (n >= least) return n;
  }
  return std::nullopt;
}

std::vector<float> Slice(const std::vector<float>& kept, int64_t first, int64_t frames, int64_t from) {
  // A `from` before `first` clamps to the first kept frame; one past the end clamps to the end and
  // gives an empty slice.
  const auto begin =
      static_cast<size_t>(2 * std::clamp<int64_t>(from - first, 0, static_cast<int64_t>(kept.size() / 2)));
  // Negative `frames` gives nothing, and the count never runs past the kept samples.
  const size_t n = std::min(kept.size() - begin, static_cast<size_t>(2 * std::max<int64_t>(frames, 0)));
  return {kept.begin() + static_cast<long>(begin), kept.begin() + static_cast<long>(begin + n)};
}

std::string PairText(const ChannelPair& pair) {
  return std::to_string(pair[0] + 1) + "," + std::to_string(pair[1] + 1);
}

std::optional<std::string> PairRefusal(const std::string& device, const FormatRange& range, const ChannelPair& pair) {
  if (range.Channels.empty()) return std::nullopt;
  const int most = range.Channels.back();
  // The last listed count is taken as the most. A 0-based pair fits while its higher channel is
  // below that count, e.g. {2,3} needs 4.
  if (std::max(pair[0], pair[1]) < most) return std::nullopt;
  return "channels " + PairText(pair) + ": " + device + " has " + std::to_string(most) +
         (most == 1 ? " channel" : " channels");
}

}  // namespace brevanto
