// What the report window offers to measure at, from the ranges the chosen
// devices were probed to take: the window's own 44.1 kHz 16-bit 1,2 first
// and always, then what both devices take and the pairs each has.

#include <gtest/gtest.h>

#include "measure/report/ReportFormatChoices.h"

namespace brevanto::test {
namespace {

using F = SampleFormat;

// A default FormatRange has no rates, formats or channels, like a device whose probe gave nothing;
// the cases below show the offer then shrinks to the window's own 44.1 kHz, 16-bit and channels
// 1,2.
const FormatRange Unknown{};
const FormatRange Card96k{{44100, 48000, 88200, 96000}, {F::S16, F::S24, F::S32}, {2}};
const FormatRange Only48k{{48000}, {F::S16, F::S32}, {2}};
// Eight channels make four adjacent pairs, 0,1 through 6,7, as the "eight" list below expects.
const FormatRange EightChannels{{44100, 48000, 96000, 192000}, {F::S24, F::S32}, {1, 2, 3, 4, 5, 6, 7, 8}};
const FormatRange Mono{{44100, 48000}, {F::S16}, {1}};

struct Case {
  const char* Name;
  FormatRange Playback, Capture;
  ReportFormatOffer Offer;
};

TEST(ReportFormatChoices, OffersTheDefaultFirstThenWhatBothDevicesTake) {
  const std::vector<ChannelPair> stereo = {{0, 1}};
  const std::vector<ChannelPair> eight = {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
  // Rates and formats are what both devices take, plus 44.1 kHz and 16-bit even where a device
  // lacks them; for example EightChannels with Card96k keeps 44100, 48000 and 96000, drops 192000,
  // yet still offers S16.
  for (const Case& c : {
           Case{"both take 96k",
                Card96k,
                Card96k,
                {{44100, 48000, 88200, 96000}, {F::S16, F::S24, F::S32}, stereo, stereo}},
           // 44.1 kHz stays: the window's streams convert to it on any device.
           Case{"one only 48k", Card96k, Only48k, {{44100, 48000}, {F::S16, F::S32}, stereo, stereo}},
           Case{"8-channel interface",
                EightChannels,
                EightChannels,
                {{44100, 48000, 96000, 192000}, {F::S16, F::S24, F::S32}, eight, eight}},
           Case{"8-channel output, stereo input",
                EightChannels,
                Card96k,
                {{44100, 48000, 96000}, {F::S16, F::S24, F::S32}, eight, stereo}},
           Case{"unknown capture", Card96k, Unknown, {{44100}, {F::S16}, stereo, stereo}},
           Case{"both unknown", Unknown, Unknown, {{44100}, {F::S16}, stereo, stereo}},
           Case{"mono", Mono, Mono, {{44100, 48000}, {F::S16}, stereo, stereo}},
       }) {
    // Names the failing case, since all cases share one loop.
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(OfferFor(c.Playback, c.Capture), c.Offer);
  }
}

TEST(ReportFormatChoices, OnlyTheWindowsOwnFormatIsTheDefault) {
  EXPECT_TRUE(IsDefaultChoice({}));
  EXPECT_FALSE(IsDefaultChoice({.Rate = 48000}));
  EXPECT_FALSE(IsDefaultChoice({.Format = F::S24}));
  EXPECT_FALSE(IsDefaultChoice({.OutPair = {2, 3}}));
  // Only an untouched default choice counts; the reversed input pair 1,0 is not the default, so
  // pair order matters.
  EXPECT_FALSE(IsDefaultChoice({.InPair = {1, 0}}));
}

TEST(ReportFormatChoices, NamesRatesAndFormatsAsPeopleDo) {
  // Trailing zeros are dropped from the kHz figure but needed decimals kept, so 11025 reads
  // "11.025 kHz".
  for (const auto& [rate, text] : {std::pair{44100u, "44.1 kHz"}, std::pair{96000u, "96 kHz"},
                                   std::pair{11025u, "11.025 kHz"}, std::pair{352800u, "352.8 kHz"}}) {
    EXPECT_EQ(RateText(rate), text);
  }
  EXPECT_EQ(FormatText(F::S16), "16-bit");
  EXPECT_EQ(FormatText(F::S24), "24-bit");
  EXPECT_EQ(FormatText(F::F32), "32-bit float");
}

}  // namespace
}  // namespace brevanto::test
