#pragma once
// The sine sweep test without its window: Start/Stop, the 500 ms step, the
// close rules, the texts the window shows, the plot and the exports. The
// command line drives the same object.

#include <string>

#include "engine/Prompter.h"
#include "measure/MeasureResults.h"

namespace brevanto {

// Stores the tone amplitudes of the recording device for the frequency
// played since the previous step and moves the generator to the next grid
// frequency; past 20 kHz it ends the sweep with the generator silent. The
// caller holds the engine lock.
void SweepStep(SignalState& s);

class SineSweep final : public MeasureResults {
 public:
  SineSweep(Engine& engine, Prompter& prompter, StampSource stamp, FormatSettings format);

  // The Start/Stop button.
  void ToggleStart();
  // The 500 ms status timer while a sweep runs.
  void StatusTick();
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

 private:
  void Start();
  void Stop();

  Prompter& prompter_;
  std::string startCaption_ = "Start";
  std::string frequencyText_ = "0000";
};

}  // namespace brevanto
