/*
 * Builds what the report window offers from two probed FormatRanges, and the texts naming rates
 * and formats. Default is a default-constructed ReportFormatChoice, and every offered list starts
 * with its value.
 */
#include "measure/report/ReportFormatChoices.h"

#include <algorithm>
#include <cstdio>

namespace brevanto {

namespace {

const ReportFormatChoice Default{};

// `first`, then what both lists hold besides it, ascending.
template <typename T>
std::vector<T> BothTake(const T& first, const std::vector<T>& a, const std::vector<T>& b) {
  std::vector<T> both = {first};
  for (const T& v : a) {
    // A value is kept only when b also holds it and it differs from first. Sorting from begin()+1
    // keeps first in front.
    if (v != first && std::find(b.begin(), b.end(), v) != b.end()) both.push_back(v);
  }
  std::sort(both.begin() + 1, both.end());
  return both;
}

// 1,2 / 3,4 / ... while both channels of a pair are on the device.
std::vector<ChannelPair> Pairs(const FormatRange& range) {
  std::vector<ChannelPair> pairs = {Default.OutPair};
  // Takes the last Channels entry as the highest count. For 6 it yields 0,1 / 2,3 / 4,5; for 2 or
  // an empty list, only 0,1.
  const int most = range.Channels.empty() ? 0 : range.Channels.back();
  for (int first = 2; first + 1 < most; first += 2) pairs.push_back({first, first + 1});
  return pairs;
}

}  // namespace

ReportFormatOffer OfferFor(const FormatRange& playback, const FormatRange& capture) {
  return {BothTake(Default.Rate, playback.Rates, capture.Rates),
          BothTake(Default.Format, playback.Formats, capture.Formats), Pairs(playback), Pairs(capture)};
}

bool IsDefaultChoice(const ReportFormatChoice& choice) {
  return choice.Rate == Default.Rate && choice.Format == Default.Format && choice.OutPair == Default.OutPair &&
         choice.InPair == Default.InPair;
}

std::string RateText(uint32_t rate) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.3f", rate / 1000.0);
  std::string text = digits;
  // For 44100, "44.100" becomes "44.1"; for 96000, "96.000" becomes "96." and then "96".
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text + " kHz";
}

std::string FormatText(SampleFormat format) {
  return std::to_string(SignificantBits(format)) + (IsFloat(format) ? "-bit float" : "-bit");
}

}  // namespace brevanto
