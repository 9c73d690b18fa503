/*
 * Tests the parsing of the virtual devices' comma-separated key=value settings, and
 * CableMagnitude, the cable's gain at a frequency. Empty text gives the defaults and each key sets
 * only its own field. Any bad value, unknown key, empty pair or repeated key must throw
 * std::invalid_argument naming the key. The magnitude is checked as the gain times a high-pass and
 * a low-pass section.
 */
#include "audio/VirtualConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <tuple>

namespace brevanto::test {
namespace {

TEST(VirtualConfig, ParsesEveryKeyAndKeepsDefaultsForTheRest) {
  const VirtualConfig d = ParseVirtualConfig("");
  EXPECT_EQ(d.LatencyMs, 5);
  EXPECT_EQ(d.GainDb, -3);
  EXPECT_EQ(d.HighPassHz, 20);
  EXPECT_EQ(d.LowPassHz, 18000);
  EXPECT_EQ(d.NoiseDb, -96);
  EXPECT_EQ(d.SpeakersM, 2);
  EXPECT_EQ(d.MicCm, 10);
  EXPECT_EQ(d.SoundSpeed, 343);
  // These three default to NoLevelDb rather than to a number.
  EXPECT_EQ(d.H2Db, NoLevelDb);
  EXPECT_EQ(d.H3Db, NoLevelDb);
  EXPECT_EQ(d.CrosstalkDb, NoLevelDb);
  EXPECT_EQ(d.RatePpm, 0);
  EXPECT_EQ(d.GlitchS, 0);

  // A space after a comma, fractional values and a negative mic_cm are all taken.
  const VirtualConfig c = ParseVirtualConfig(
      "latency_ms=12.5, gain_db=-1,hp_hz=0,lp_hz=8000,noise_db=-80,speakers_m=4,mic_cm=-150,room_c=331.5");
  EXPECT_EQ(c.LatencyMs, 12.5);
  EXPECT_EQ(c.GainDb, -1);
  EXPECT_EQ(c.HighPassHz, 0);
  EXPECT_EQ(c.LowPassHz, 8000);
  EXPECT_EQ(c.NoiseDb, -80);
  EXPECT_EQ(c.SpeakersM, 4);
  EXPECT_EQ(c.MicCm, -150);
  EXPECT_EQ(c.SoundSpeed, 331.5);

  const VirtualConfig f = ParseVirtualConfig("h2_db=-50,h3_db=-60.5,crosstalk_db=-70,rate_ppm=-250,glitch_s=0.5");
  EXPECT_EQ(f.H2Db, -50);
  EXPECT_EQ(f.H3Db, -60.5);
  EXPECT_EQ(f.CrosstalkDb, -70);
  EXPECT_EQ(f.RatePpm, -250);
  EXPECT_EQ(f.GlitchS, 0.5);
  // These check d, the defaults, for the keys parsed next.
  EXPECT_FALSE(d.Swap || d.InvertLeft || d.InvertRight);
  EXPECT_EQ(d.BandHz, 0);
  EXPECT_EQ(d.BalanceDb, 0);
  EXPECT_EQ(d.Dc, 0);

  const VirtualConfig p = ParseVirtualConfig("swap=1,invert=right,band_hz=11025,balance_db=-1.5,dc=0.01");
  EXPECT_TRUE(p.Swap);
  EXPECT_FALSE(p.InvertLeft);
  EXPECT_TRUE(p.InvertRight);
  EXPECT_EQ(p.BandHz, 11025);
  EXPECT_EQ(p.BalanceDb, -1.5);
  EXPECT_EQ(p.Dc, 0.01);
  for (auto [text, left, right] : {std::tuple{"invert=left", true, false}, std::tuple{"invert=both", true, true},
                                   std::tuple{"invert=none", false, false}}) {
    const VirtualConfig i = ParseVirtualConfig(text);
    EXPECT_EQ(i.InvertLeft, left) << text;
    EXPECT_EQ(i.InvertRight, right) << text;
  }
}

// Each Text must be refused with a message containing Key. mic_cm=100 under the default 2 m and
// mic_cm=50 under 1 m both put the mic at exactly half the speaker spacing and are refused, while
// -150 cm under 4 m above is taken.
TEST(VirtualConfig, BadPairIsAnErrorThatNamesItsKey) {
  const struct {
    const char* Text;
    const char* Key;
  } cases[] = {
      {"latency_ms=abc", "latency_ms"},
      {"gain_db=", "gain_db"},
      {"hp_hz=190000", "hp_hz"},
      {"lp_hz=-5", "lp_hz"},
      {"noise_db=3", "noise_db"},
      {"speakers_m=0", "speakers_m"},
      {"mic_cm=100", "mic_cm"},
      {"room_c=nan", "room_c"},
      {"latency=5", "latency"},
      {"gain_db=1,,hp_hz=2", "''"},
      {"lp_hz=5k", "lp_hz"},
      {"speakers_m=1,mic_cm=50", "mic_cm"},
      {"h2_db=-5", "h2_db"},
      {"h3_db=-inf", "h3_db"},
      {"crosstalk_db=1", "crosstalk_db"},
      {"rate_ppm=1001", "rate_ppm"},
      {"glitch_s=0.001", "glitch_s"},
      {"glitch_s=-1", "glitch_s"},
      {"mic_cm=10,gain_db=0,mic_cm=-30", "mic_cm: given more than once"},
      {"swap=2", "swap: '2': must be 0 or 1"},
      {"swap=yes", "swap: 'yes': must be 0 or 1"},
      {"invert=Left", "invert: 'Left': must be none, left, right or both"},
      {"invert=", "invert"},
      {"invert=left,invert=right", "invert: given more than once"},
      {"band_hz=188160", "band_hz: must be 0 (none) or above 0 and below 188160"},
      {"band_hz=-1", "band_hz"},
      {"balance_db=61", "balance_db: must be -60 to 60"},
      {"channels=1", "channels: must be a whole number from 2 to 32"},
      {"channels=33", "channels"},
      {"channels=2.5", "channels"},
      {"balance_db=x", "balance_db"},
      {"dc=1.5", "dc: must be -1 to 1"},
      {"dc=nan", "dc"},
  };
  // Text that parses is a failure; an exception of another type escapes and fails the test as
  // well.
  for (const auto& c : cases) {
    try {
      ParseVirtualConfig(c.Text);
      ADD_FAILURE() << c.Text << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.Key), std::string::npos) << c.Text << ": " << e.what();
    }
  }
}

TEST(VirtualConfig, CableMagnitudeIsTheGainTimesBothSections) {
  VirtualConfig c;
  const double gain = std::pow(10.0, -3.0 / 20);
  // The default gain is -3 dB, about 0.708; at 1 kHz the 20 Hz and 18 kHz corners are far enough
  // away that the result stays within 0.1% of it.
  EXPECT_NEAR(CableMagnitude(c, 1000), gain, gain * 0.001);
  // Q = 0.7071 puts each corner 3 dB down.
  EXPECT_NEAR(20 * std::log10(CableMagnitude(c, 20)), -6.01, 0.02);
  EXPECT_NEAR(20 * std::log10(CableMagnitude(c, 18000)), -6.01, 0.02);
  // A zero corner turns its section off, so even 5 Hz gets exactly the gain.
  c.HighPassHz = c.LowPassHz = 0;
  EXPECT_DOUBLE_EQ(CableMagnitude(c, 5), gain);
  // A corner meant for a faster stream has nothing to cut at 44.1 kHz.
  c.LowPassHz = 40000;
  EXPECT_DOUBLE_EQ(CableMagnitude(c, 20000), gain);
  // The parser keeps a corner above any one rate; whether it fits is judged against a stream's
  // rate when that stream opens.
  EXPECT_EQ(ParseVirtualConfig("lp_hz=40000").LowPassHz, 40000);
}

}  // namespace
}  // namespace brevanto::test
