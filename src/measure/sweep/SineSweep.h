#pragma once
// The sine sweep test without its window: Start/Stop, the 500 ms step, the
// close rules, the texts the window shows, the plot and the exports. The
// command line drives the same object.
//
// The loop from the playback device to the recording device takes its time
// (tens to hundreds of ms on real paths), so a step stores a level only
// once a block has been captured that began after the point's tone was
// heard: the sweep starts by sending a marker down the loop to learn its
// offset (engine/LoopMarker.h), and a status tick that comes too early
// leaves the point to the next one. That block must also hold the tone
// alone; a break in the loop (an underrun, an overrun), a block that holds
// something else, or silence where the sweep has heard signal sends the
// marker again. A point that gets no such block within a few seconds is
// stored as it stands and reported.
//
// On a loop slower than a step (a point's block not yet in when its status
// tick comes) waiting for every tone to come back would cost each point the
// loop's latency. From the first point that waits, the sweep runs ahead of
// the loop instead: every tone plays ToneBlocks playback blocks, its change
// planned on the playback count, and each point is taken on the 100 ms
// refresh from the first captured block heard within its tone that holds
// that tone alone, while later tones are still on their way. A block with
// a glitch leaves the point to a later block of its tone; when none of
// them is clean, or the loop breaks, the marker goes out again and the
// sweep plays again from the oldest point not stored.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/Prompter.h"
#include "measure/MeasureResults.h"
#include "measure/sweep/SweepCheck.h"
#include "measure/sweep/SweepResults.h"
#include "report/CalibrationFile.h"

namespace brevanto {

// Stores the recording device's tone amplitudes for the frequency played
// since the previous step and moves the generator to the next grid
// frequency; past 20 kHz it ends the sweep with the generator silent, and
// says so. The caller holds the engine lock.
bool SweepStep(SweepData& sweep, GeneratorState& generator, float toneAmpL, float toneAmpR);

class SineSweep final : public MeasureResults {
 public:
  SineSweep(const MeasureBench& bench, Prompter& prompter, SharedStamp& stamp, FormatSettings format);

  // The points and whether a sweep runs.
  SweepData& Data() { return data_; }

  // The Start/Stop button.
  void ToggleStart();
  // The 500 ms status timer while a sweep runs.
  void StatusTick();
  // The 100 ms refresh while a sweep runs ahead of the loop: the next tone
  // planned, and the oldest point not stored taken from the latest
  // captured block when that block lies within its tone and holds it
  // alone. The block is copied under the engine lock and measured outside
  // it. True when it stored a point.
  bool RefreshTick();
  // The 500 ms status timer while no sweep runs.
  void IdleTick();
  // The window is asked to close; false keeps it open.
  bool CloseQuery();
  // The window closes without a question (the program ends): a running
  // sweep stops as on closing.
  void Close();

  void DrawPlot(Canvas& canvas) override;
  void SaveCsv(const std::string& path) override;
  SaveRequest CsvRequest() override;
  SaveRequest BitmapRequest() override;

  bool Running();
  const std::string& StartCaption() const { return startCaption_; }
  const std::string& FrequencyText() const { return frequencyText_; }
  // What the points so far are worth.
  SweepCheck Check();

  // The measuring input's calibration, taken out of every level the plot,
  // the table and Results() show from now on; none: the levels as heard.
  void SetCalibration(std::optional<report::CalibrationFile> chain) { calibration_ = std::move(chain); }
  // The points so far, with the names of the devices measured and the
  // calibration applied.
  SweepResults Results();

  // For tests on real devices, where a whole sweep takes minutes: from the
  // next Start on, only these grid frequencies are measured (and 20 kHz,
  // which ends every sweep). Empty: all of them.
  void MeasureOnly(std::vector<float> frequencies);

  // How long a point waits for a block heard after its tone, and a marker
  // for its way through the loop, in status ticks.
  static constexpr int PointWaitTicks = 8;
  static constexpr int MarkerWaitTicks = 8;
  // How long each tone plays while the sweep runs ahead: a status step.
  static constexpr int ToneBlocks = 5;

 private:
  enum class Readiness { Wait, Heard, Unheard };

  // A tone played while the sweep runs ahead: its frequency and the
  // playback blocks it fills, [First, End); End -1 until the change after
  // it is planned.
  struct Tone {
    float Hz;
    int64_t First;
    int64_t End;
  };

  void Start();
  void Stop();
  Readiness PointReadiness(LoopTrack& loop, const SlotAnalysis& analysis);
  // The latest capture block began after the current tone was heard.
  bool ToneBlockArrived(const LoopTrack& loop) const;
  // The blocks hold the tone whose amplitudes are given alone on both
  // channels, and not silence where the sweep has heard signal.
  bool HoldsToneCleanly(const Block& left, const Block& right, float toneAmpL, float toneAmpR) const;
  void SendMarker(LoopTrack& loop);
  void StorePoint(SignalState& s, bool heard);
  void SkipUnmeasured(GeneratorState& generator) const;
  // The frequency after `hz` that the sweep measures; 0 after the last.
  float NextMeasured(float hz) const;
  SweepResults Named(SweepResults sweep) const;

  // Running ahead of the loop, from the tone playing at `hz`. The steps
  // given the engine state run under its lock.
  void RunAhead(float hz);
  // False while the sweep can take no block: the marker on its way (or
  // given up), or the loop just broken, which sends it again.
  bool FollowLoop(SignalState& s);
  void PlanNextTone(LoopTrack& loop);
  // The oldest tone's point stored as it stands, when it has waited too long.
  bool GiveUpOldest(SignalState& s);
  // Copies the latest captured block into takenL_ and takenR_ when the
  // oldest tone's point may be taken from it and it has not been tried.
  bool TakeCandidate(SignalState& s);
  // The oldest tone's point stored; returns its tone.
  Tone KeepOldest(float toneAmpL, float toneAmpR, bool heard);
  // After the last point.
  void EndAhead(SignalState& s);
  // From the oldest point not stored, after a marker.
  void PlayAgain(SignalState& s);
  void StartTone(SignalState& s, float hz);

  Prompter& prompter_;
  std::string startCaption_ = "Start";
  std::string frequencyText_ = "0000";
  std::vector<float> only_;
  std::optional<report::CalibrationFile> calibration_;

  // The sweep's own, on the UI thread, as its points are.
  SweepData data_;
  bool synced_ = true;     // false once a marker never came back
  int64_t toneBlock_ = 0;  // the first playback block of the current point's tone
  uint32_t breaks_ = 0;    // the loop's breaks when the marker was sent
  int pointTicks_ = 0;     // status ticks the current (oldest) point has waited
  int markerTicks_ = 0;    // status ticks the marker has been on its way
  std::array<bool, SweepCapacity> heard_{};

  bool ahead_ = false;      // running ahead of the loop
  std::deque<Tone> tones_;  // played or planned, their points not stored, oldest first
  int64_t tried_ = -1;      // the last capture block tried for the oldest point
  // The oldest point's levels in the last block tried, which a point given
  // up keeps.
  float triedL_ = LevelFloor, triedR_ = LevelFloor;
  Block takenL_{}, takenR_{};  // a captured block, copied to be measured unlocked
};

}  // namespace brevanto
