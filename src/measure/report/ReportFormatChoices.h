#pragma once
// What the report window offers to measure at, from what the chosen
// playback and capture devices take (their probed FormatRange, as
// `brevanto devices --json` prints it): the rates and sample formats both
// take, and the pairs of output and input channels each has. The window's
// own 44.1 kHz 16-bit 1,2 comes first and is always offered, as the tick's
// streams open at it on any device; a device whose range is unknown offers
// nothing else. Pure; any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/StreamFormat.h"
#include "measure/report/FormatReportRun.h"

namespace brevanto {

struct ReportFormatOffer {
  // Each list holds the default first, then the rest ascending.
  std::vector<uint32_t> Rates;
  std::vector<SampleFormat> Formats;
  std::vector<ChannelPair> OutPairs, InPairs;

  bool operator==(const ReportFormatOffer&) const = default;
};

ReportFormatOffer OfferFor(const FormatRange& playback, const FormatRange& capture);

// The window's own report: the tick's 16-bit 44.1 kHz streams on 1,2.
bool IsDefaultChoice(const ReportFormatChoice& choice);

// "44.1 kHz", "96 kHz"; "16-bit", "24-bit", "32-bit float".
std::string RateText(uint32_t rate);
std::string FormatText(SampleFormat format);

}  // namespace brevanto
