/*
 * Judges a sweep's stored points. CheckSweep takes the loudest level of either channel to set
 * NoSignal, then lists the points at the floor and the points not taken from a heard block.
 * Problems turns those lists into one sentence for each fault, and Summary into one short line.
 */
#include "measure/sweep/SweepCheck.h"

#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

// The negated comparison counts a NaN level as at the floor too.
bool AtFloor(float level) { return !(level > LevelFloor); }

std::string HzList(const std::vector<float>& hz) {
  std::string list;
  // Rounds each frequency and puts the unit once at the end: 99.6 and 1000 give "100, 1000 Hz".
  for (const float f : hz) list += (list.empty() ? "" : ", ") + std::to_string(std::lround(f));
  return list + " Hz";
}

std::string PointCount(size_t n) { return std::to_string(n) + (n == 1 ? " point" : " points"); }

}  // namespace

SweepCheck CheckSweep(const SweepResults& sweep, const std::array<bool, SweepCapacity>& heard) {
  SweepCheck check;
  check.Points = sweep.Points;
  // With no points the check stays Ok, with NoSignal false.
  if (sweep.Points == 0) return check;
  float loudest = 0;
  for (int i = 0; i < sweep.Points; ++i) loudest = std::max({loudest, sweep.LevelL[i], sweep.LevelR[i]});
  check.NoSignal = !(loudest >= NoSignalAmplitude);
  for (int i = 0; i < sweep.Points; ++i) {
    // Floor points are listed only when some point reached the no-signal level, so a silent sweep
    // gives one fault instead of naming every frequency.
    if (!check.NoSignal && (AtFloor(sweep.LevelL[i]) || AtFloor(sweep.LevelR[i]))) {
      check.FloorHz.push_back(sweep.FreqL[i]);
    }
    if (!heard[i]) check.UnheardHz.push_back(sweep.FreqL[i]);
  }
  return check;
}

std::vector<std::string> SweepCheck::Problems() const {
  if (NoSignal) {
    return {"no signal: the recording device heard none of the " + PointCount(Points) +
            " (all below -90 dB); is it connected to the playback device?"};
  }
  std::vector<std::string> problems;
  if (!FloorHz.empty()) {
    problems.push_back(PointCount(FloorHz.size()) +
                       " at the -120 dB floor while the rest of the sweep hears signal: " + HzList(FloorHz));
  }
  if (!UnheardHz.empty()) {
    problems.push_back(PointCount(UnheardHz.size()) +
                       " not measured on a block that held their tone alone (the loop's latency is unknown, "
                       "or the loop kept shifting or breaking): " +
                       HzList(UnheardHz));
  }
  return problems;
}

std::string SweepCheck::Summary() const {
  if (NoSignal) return "No signal: the recording device heard nothing.";
  const size_t bad = FloorHz.size() + UnheardHz.size();
  if (bad == 0) return {};
  std::vector<float> hz = FloorHz;
  hz.insert(hz.end(), UnheardHz.begin(), UnheardHz.end());
  std::sort(hz.begin(), hz.end());
  // A frequency can be both at the floor and unheard, and it is counted once.
  hz.erase(std::unique(hz.begin(), hz.end()), hz.end());
  // A line beside the plot: the first few; the tooltip holds them all.
  constexpr size_t Shown = 4;
  const size_t count = hz.size();
  hz.resize(std::min(count, Shown));
  std::string list = HzList(hz);
  // Inserts before the trailing " Hz": six frequencies give "10, 20, 30, 40, ... Hz".
  if (count > Shown) list.insert(list.size() - 3, ", ...");
  return PointCount(count) + " not measured: " + list;
}

}  // namespace brevanto
