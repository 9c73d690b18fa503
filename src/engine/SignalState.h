#pragma once
// The signal state: what the 20 ms tick shares with the rest of the program,
// and nothing else. Its parts (engine/SignalParts.h) are records of their
// own, so a function that needs one part takes that part; only the tick and
// the code that sets a device or the recorder up for it take the whole.
// One record, owned by the Engine, so a test can make a fresh one.
//
// Thread ownership: the tick (Engine::Tick) runs with the engine lock held,
// and every other thread touches this record only while it holds the lock
// too. What the tick does not read has other owners, on the UI thread: the
// display switches and scales (graph/DisplaySettings.h, MainPlots), the
// device lists and names (audio/DeviceLists.h, WaveIn and WaveOut), the
// recorder's folder, file and times (files/Recorder.h), the sweep's points
// and the localization's figures (their measurements), and the settings
// kept between runs (files/Settings.h, Workbench).

#include <cstdint>
#include <string>

#include "engine/SignalParts.h"
#include "engine/StimulusTap.h"

namespace brevanto {

constexpr int SweepCapacity = 2001;

struct SignalState : GeneratorState, SlotAnalysis, DeviceState, RecorderFlags {
  // The tick's place in its five-tick cycle: a generator block for display
  // is made at 0. The recorder sets it to 0 when it starts.
  uint16_t TickPhase = 0;
  LoopTrack Loop;
  StimulusTap Tap;  // the sound card report's stimulus and capture

  PerSlot<Block> WaveViewL{}, WaveViewR{};
  std::array<SpectrumRow, 2> BinFreq{};  // row 0 left, row 1 right
  PerSlot<SpectrumRow> SpecViewL{}, SpecViewR{};

  bool FreqEditGuard = false;

  // Display switches.
  PerSlot<bool> SplitChannels{};
  PerSlot<bool> LogSpectrum{};
  bool LevelInDb = false;
  int32_t ColorScheme = 0;
  PerSlot<float> TimeScale{};
  PerSlot<int32_t> WaveAmpScale{};
  PerSlot<int32_t> FreqSpan{};
  PerSlot<int32_t> SpecAmpScale{};
  bool BlinkPhase = false;
  bool AverageShowGenerator = false, AverageShowRecDev = false;

  // Recorder.
  uint32_t RecordStartTime = 0;
  float RecordSeconds = 0;
  std::string RecordFilePath;
  std::string OutputFolder;
  std::string PrevOutputFolder;

  // Measurements.
  bool SweepOn = false, LocalizationOn = false;
  int32_t SweepPoints = 0;
  std::array<float, SweepCapacity> SweepLevelL{}, SweepLevelR{};
  std::array<float, SweepCapacity> SweepFreqL{}, SweepFreqR{};
  int32_t PulsePeakL = 0, PulsePeakR = 0;
  float PulseDelayMs = 0;
  float SoundSpeed = 0;
  float MicPosition = 0;
  std::string TestStamp;
};

}  // namespace brevanto
