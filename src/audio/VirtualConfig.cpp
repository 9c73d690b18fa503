/*
 * Turns the comma-separated key=value text into a VirtualConfig, starting from the struct's
 * defaults. Number keys go through a table of rules that ties each key to a member pointer, a
 * range check and the text quoted on failure; keys that take a word go through a second table of
 * setters. Each item is trimmed, looked up, checked for repetition, parsed and stored in turn, and
 * the first bad item throws through Fail. Only after every item is read is the microphone checked
 * against the speaker spacing, since that rule joins two keys.
 */
#include "audio/VirtualConfig.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "dsp/Biquad.h"
#include "engine/SignalFormat.h"

namespace brevanto {

namespace {

// Strips only spaces and tabs at both ends; an all-blank string becomes empty, which the
// whole-text check and each item rely on.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

[[noreturn]] void Fail(const std::string& key, const std::string& why) {
  throw std::invalid_argument("BREVANTO_VIRTUAL: " + key + ": " + why);
}

// from_chars has to consume the whole value: "3ms", "+3" and "" all fail, and "inf" or "nan" parse
// but are refused by isfinite.
double ParseNumber(const std::string& key, const std::string& value) {
  double v = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data(), end, v);
  if (value.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) {
    Fail(key, "'" + value + "' is not a number");
  }
  return v;
}

// The member pointer lets one loop store any double field; Expect appears only in the error text.
struct Rule {
  double VirtualConfig::*Field;
  std::function<bool(double)> Valid;
  const char* Expect;
};

// The cubic term that gives a 3rd harmonic of h grows as 4h / (1 - 3h),
// without bound near -9.5 dB; -20 dB keeps it a gentle bend.
bool IsHarmonic(double db) { return db >= -200 && db <= -20; }

// The upper bound is strict and equals HighestCornerHz, the 188160 quoted in the rules' text.
bool IsCorner(double hz) { return hz == 0 || (hz > 0 && hz < HighestCornerHz); }

// Built once, on first use. mic_cm accepts any number here because its range depends on
// speakers_m, which may come later in the text.
const std::map<std::string, Rule>& Rules() {
  static const std::map<std::string, Rule> rules = {
      {"latency_ms", {&VirtualConfig::LatencyMs, [](double v) { return v >= 0 && v <= 10000; }, "0 to 10000"}},
      {"gain_db", {&VirtualConfig::GainDb, [](double v) { return v >= -200 && v <= 60; }, "-200 to 60"}},
      {"hp_hz", {&VirtualConfig::HighPassHz, IsCorner, "0 (none) or above 0 and below 188160"}},
      {"lp_hz", {&VirtualConfig::LowPassHz, IsCorner, "0 (none) or above 0 and below 188160"}},
      {"noise_db", {&VirtualConfig::NoiseDb, [](double v) { return v <= 0; }, "0 or below"}},
      {"speakers_m",
       {&VirtualConfig::SpeakersM, [](double v) { return v > 0 && v <= 100; }, "above 0 and at most 100"}},
      {"mic_cm", {&VirtualConfig::MicCm, [](double) { return true; }, ""}},
      {"room_c", {&VirtualConfig::SoundSpeed, [](double v) { return v >= 1 && v <= 10000; }, "1 to 10000"}},
      {"h2_db", {&VirtualConfig::H2Db, IsHarmonic, "-200 to -20"}},
      {"h3_db", {&VirtualConfig::H3Db, IsHarmonic, "-200 to -20"}},
      {"crosstalk_db", {&VirtualConfig::CrosstalkDb, [](double v) { return v >= -200 && v <= 0; }, "-200 to 0"}},
      {"rate_ppm", {&VirtualConfig::RatePpm, [](double v) { return v >= -1000 && v <= 1000; }, "-1000 to 1000"}},
      {"glitch_s",
       {&VirtualConfig::GlitchS, [](double v) { return v == 0 || (v >= 0.01 && v <= 1e6); },
        "0 (never) or 0.01 to 1000000"}},
      {"band_hz", {&VirtualConfig::BandHz, IsCorner, "0 (none) or above 0 and below 188160"}},
      {"balance_db", {&VirtualConfig::BalanceDb, [](double v) { return v >= -60 && v <= 60; }, "-60 to 60"}},
      {"channels",
       {&VirtualConfig::Channels, [](double v) { return v >= 2 && v <= 32 && v == std::floor(v); },
        "a whole number from 2 to 32"}},
      {"dc", {&VirtualConfig::Dc, [](double v) { return v >= -1 && v <= 1; }, "-1 to 1"}},
  };
  return rules;
}

// Keys that take one of a few values.
struct Choice {
  const char* Expect;
  std::map<std::string, std::function<void(VirtualConfig&)>> Values;
};

// The words are matched exactly after trimming, so "Left" or "true" is refused.
const std::map<std::string, Choice>& Choices() {
  static const std::map<std::string, Choice> choices = {
      {"swap",
       {"0 or 1", {{"0", [](VirtualConfig& c) { c.Swap = false; }}, {"1", [](VirtualConfig& c) { c.Swap = true; }}}}},
      {"invert",
       {"none, left, right or both",
        {{"none", [](VirtualConfig& c) { c.InvertLeft = c.InvertRight = false; }},
         {"left", [](VirtualConfig& c) { c.InvertLeft = true, c.InvertRight = false; }},
         {"right", [](VirtualConfig& c) { c.InvertLeft = false, c.InvertRight = true; }},
         {"both", [](VirtualConfig& c) { c.InvertLeft = c.InvertRight = true; }}}}},
  };
  return choices;
}

}  // namespace

// A trailing comma leaves an empty last item with no '=', so "gain_db=-6," fails rather than being
// ignored.
VirtualConfig ParseVirtualConfig(const std::string& text) {
  VirtualConfig config;
  // Without this, blank text would enter the loop and fail on its empty item.
  if (Trim(text).empty()) return config;
  std::set<std::string> seen;
  size_t start = 0;
  while (start <= text.size()) {
    // npos is clamped to the end, so the last item runs to the end of the text and start passes
    // size(), ending the loop.
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string item = Trim(text.substr(start, comma - start));
    start = comma + 1;
    const auto eq = item.find('=');
    if (eq == std::string::npos) Fail("'" + item + "'", "expected key=value");
    const std::string key = Trim(item.substr(0, eq));
    const auto rule = Rules().find(key);
    const auto choice = Choices().find(key);
    // An unknown key is reported before a repeated one; keys are compared after trimming, so "
    // gain_db" repeats "gain_db".
    if (rule == Rules().end() && choice == Choices().end()) Fail(key, "unknown key");
    // Which of two values was meant is anyone's guess.
    if (!seen.insert(key).second) Fail(key, "given more than once");
    if (choice != Choices().end()) {
      const std::string value = Trim(item.substr(eq + 1));
      const auto chosen = choice->second.Values.find(value);
      if (chosen == choice->second.Values.end()) Fail(key, "'" + value + "': must be " + choice->second.Expect);
      chosen->second(config);
      continue;
    }
    // The value is everything after the first '=', so "gain_db=1=2" fails as not a number.
    const double v = ParseNumber(key, Trim(item.substr(eq + 1)));
    if (!rule->second.Valid(v)) Fail(key, "must be " + std::string(rule->second.Expect));
    config.*(rule->second.Field) = v;
  }
  // The microphone stands between the loudspeakers, never on one (1/distance).
  if (std::abs(config.MicCm) >= config.SpeakersM * 50) {
    // With the default speakers_m=2 the limit is 100 cm: mic_cm=99 passes, 100 or -100 fails.
    Fail("mic_cm", "must lie strictly between the loudspeakers (|mic_cm| < speakers_m x 50)");
  }
  return config;
}

// Only the gain and the two filter sections count; the faults (band, balance, harmonics,
// crosstalk) are left out, and a corner at or above half of SampleRateHz multiplies by nothing.
double CableMagnitude(const VirtualConfig& config, double hz) {
  double m = std::pow(10.0, config.GainDb / 20);
  if (CornerActs(config.HighPassHz, SampleRateHz)) {
    m *= dsp::Biquad::HighPass(config.HighPassHz, SampleRateHz).Magnitude(hz, SampleRateHz);
  }
  if (CornerActs(config.LowPassHz, SampleRateHz)) {
    m *= dsp::Biquad::LowPass(config.LowPassHz, SampleRateHz).Magnitude(hz, SampleRateHz);
  }
  return m;
}

}  // namespace brevanto
