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

#include <array>
#include <cstdint>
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
  // The 100 ms refresh while a sweep runs: a point the status timer found
  // not yet heard is stored as soon as a clean block heard after its tone
  // is in, so a slow loop costs each point its latency, not a whole tick.
  // The points after it keep that pace: each plays its 500 ms and is
  // stored on the first refresh after that which has its block. True when
  // it stored one.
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

 private:
  enum class Readiness { Wait, Heard, Unheard };

  void Start();
  void Stop();
  Readiness PointReadiness(LoopTrack& loop, const SlotAnalysis& analysis);
  // The latest capture block began after the current tone was heard.
  bool ToneBlockArrived(const LoopTrack& loop) const;
  // It holds that tone alone on both channels, and not silence where the
  // sweep has heard signal.
  bool HoldsToneCleanly(const SlotAnalysis& analysis) const;
  void SendMarker(LoopTrack& loop);
  void StorePoint(SignalState& s, bool heard, bool onRefresh);
  void SkipUnmeasured(GeneratorState& generator) const;
  SweepResults Named(SweepResults sweep) const;

  Prompter& prompter_;
  std::string startCaption_ = "Start";
  std::string frequencyText_ = "0000";
  std::vector<float> only_;
  std::optional<report::CalibrationFile> calibration_;

  // The sweep's own, on the UI thread, as its points are.
  SweepData data_;
  bool synced_ = true;          // false once a marker never came back
  int64_t toneBlock_ = 0;       // the first playback block of the current point's tone
  uint32_t breaks_ = 0;         // the loop's breaks when the marker was sent
  int pointTicks_ = 0;          // status ticks the current point has waited
  bool deferred_ = false;       // the status timer found the point not yet heard
  bool refreshPaced_ = false;   // the point was stepped on a refresh
  int refreshesSinceStep_ = 0;  // refreshes since the point was stepped
  static constexpr int RefreshesPerStep = 5;
  int markerTicks_ = 0;  // status ticks the marker has been on its way
  std::array<bool, SweepCapacity> heard_{};
};

}  // namespace brevanto
