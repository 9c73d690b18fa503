#pragma once
// The signal state shared by every module: audio format constants, sample
// buffers, spectra, measurements, generator settings, device status, display
// switches and the recorder and test flags. One record, passed by reference,
// so a test can make a fresh one.
//
// Indexing: arrays indexed by slot or panel have index 0 unused (slots are 1
// and 2); the two blocks of a device are 0 and 1; spectrum bins start at 0.
//
// Thread ownership: fields written by the tick (generator output, analysis,
// spectra, tone levels, averages, phases, TickPhase) are read by the UI only
// while it holds the engine lock. Settings written by the UI thread are
// written under the engine lock and may be read by the UI without it.

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "engine/StimulusTap.h"

namespace brevanto {

constexpr int SampleRateHz = 44100;
constexpr int BlockFramesConst = 4410;                   // 100 ms per block
constexpr int BlockSamplesConst = 2 * BlockFramesConst;  // interleaved L,R
constexpr int BlockBytes = 2 * BlockSamplesConst;        // 17640
constexpr int SpectrumBinsConst = 1858;
constexpr int SpectrumCapacity = 2001;
constexpr int SweepCapacity = 2001;
constexpr int CapsRecords = 12;  // index 0 unused, so at most 11 devices
// Bins are 10.7666 Hz apart (44100 / 4096 to four decimals), held as a
// whole number of ten-thousandths so that texts can round exact products.
constexpr long long BinWidthTenThousandthsHz = 107666;
constexpr long double BinWidthHz = BinWidthTenThousandthsHz / 10000.0L;
// Amplitudes below this (and NaN) count as this: -120 dB on every level
// axis and in every level figure; 32767 is about 0 dB. Levels are floored
// to the float; the plots' log axes take the exact decimal.
constexpr long double LevelFloorExact = 0.032767L;
constexpr float LevelFloor = static_cast<float>(LevelFloorExact);
// The sample period in ms as the pulse figures count it (about 1 / 44.1).
constexpr double MsPerSample = 0.0226757;

// Flag of a device that supports 44.1 kHz, stereo, 16 bit; every higher flag
// stands for a higher rate and passes the same test.
constexpr uint32_t Format44Stereo16 = 0x800;

// A device as listed: product name (at most 31 characters) and format mask,
// the name ALSA opens it by ("pulse", "plughw:0,0"; empty for a virtual
// device), and whether it answered when listed (a device behind a stuck
// sound server does not; it keeps its place in the list, with no formats).
struct DeviceCaps {
  std::string ProductName;
  uint32_t Formats = 0;
  std::string Pcm{};
  bool Answering = true;
};

// Where the loop from the playback device to recording device 2 stands
// (engine/LoopMarker.h): both sides' block counts, the breaks that may have
// shifted them against each other, and the marker that measures the offset.
enum class LoopMarkerState { None, Sending, Listening, Found };

struct LoopTrack {
  int64_t PlaybackBlocks = 0;  // blocks queued on the playback device since it opened
  int64_t CaptureBlocks = 0;   // blocks taken from recording device 2 since it opened
  uint32_t Breaks = 0;         // underruns, overruns and device opens seen
  uint32_t SeenXruns = 0;      // the devices' underruns and overruns at the last tick

  LoopMarkerState Marker = LoopMarkerState::None;
  int64_t MarkerBlock = 0;   // the marker's first playback block
  int64_t OffsetFrames = 0;  // once found: played at frame f, heard at f + OffsetFrames

  // The search: how loud each frame of the last three capture blocks was
  // (the louder channel, without DC), and how many are there.
  std::array<float, 3 * BlockFramesConst> Heard{};
  int HeardBlocks = 0;
  std::array<float, 2> DcInput{}, DcBlock{};
};

// The generator's waveform. None only until start-up chooses sine; a block
// made then keeps what it held.
enum class GeneratorMode { None, Sine, Noise, Pulses };

template <typename T>
using PerSlot = std::array<T, 3>;  // index 1 and 2 used

using Block = std::array<int16_t, BlockFramesConst>;
using SpectrumRow = std::array<float, SpectrumCapacity>;

struct SignalState {
  // Audio format (set at start-up and again when a device opens).
  int32_t SampleRate = 0;
  int32_t BlockFrames = 0;
  int32_t BlockSamples = 0;
  int32_t BufferSamples = 0;
  int32_t SpectrumBins = 0;

  // Sample buffers.
  std::array<int16_t, 2 * BlockSamplesConst> GenBuffer{};                // blocks 0 and 1
  PerSlot<std::array<int16_t, 2 * BlockSamplesConst>> CaptureBuffers{};  // buffers 0 and 1
  PerSlot<Block> AnalysisL{}, AnalysisR{};
  PerSlot<Block> WaveViewL{}, WaveViewR{};

  // Spectra.
  std::array<SpectrumRow, 2> BinFreq{};  // row 0 left, row 1 right
  PerSlot<SpectrumRow> SpecL{}, SpecR{};
  PerSlot<SpectrumRow> SpecViewL{}, SpecViewR{};
  std::array<SpectrumRow, 4> AvgSpectra{};  // gen L, gen R, rec L, rec R
  uint32_t AvgCount = 0;                    // spectra folded in, both slots
  PerSlot<uint32_t> AvgSlotCount{};         // spectra folded in, per slot
  bool AveragingOn = false;

  // Tone measurements.
  PerSlot<float> ToneAmpL{}, ToneAmpR{};
  PerSlot<float> ToneDbL{}, ToneDbR{};

  // Generator settings.
  float FreqL = 0, FreqR = 0;
  // Radians, kept in [0, 2 pi) by the generator, in double precision so
  // that blocks join without a click however long it runs.
  double PhaseL = 0, PhaseR = 0;
  // Set through SetGeneratorMode only, so that one mode holds at a time.
  GeneratorMode Mode() const { return generatorMode_; }
  bool SineMode() const { return generatorMode_ == GeneratorMode::Sine; }
  bool NoiseMode() const { return generatorMode_ == GeneratorMode::Noise; }
  bool PulseMode() const { return generatorMode_ == GeneratorMode::Pulses; }
  int32_t PulseShift = 0;
  int32_t PulseWidthL = 0, PulseWidthR = 0;
  bool GeneratorOn = false;
  std::mt19937 NoiseRng{};  // seeded once at start-up from the clock
  bool FreqEditGuard = false;

  // Device status.
  bool PlaybackOpen = false;
  PerSlot<bool> RecDeviceOpen{};
  int32_t RecDeviceIndex1 = 0, RecDeviceIndex2 = 0;
  int32_t PlaybackDeviceIndex = 0;
  int32_t InDeviceCount = 0, OutDeviceCount = 0;
  PerSlot<std::string> RecDeviceName{};
  std::string PlaybackDeviceName;
  std::array<DeviceCaps, CapsRecords> InCaps{}, OutCaps{};
  uint16_t TickPhase = 0;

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
  bool Recording = false;
  bool RecSourceGenerator = false, RecSourceDev1 = false, RecSourceDev2 = false;
  uint32_t RecordStartTime = 0;
  float RecordSeconds = 0;
  std::string RecordFilePath;
  std::string OutputFolder;
  std::string PrevOutputFolder;
  // The stored output folder while OutputFolder stands in for it because
  // it was missing at start-up (an unplugged disk); the settings keep it.
  std::string MissingOutputFolder;
  // Why the settings file could not be used when it was read; it is then
  // left as it is at close.
  std::string SettingsFileProblem;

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
  LoopTrack Loop;
  StimulusTap Tap;  // the sound card report's stimulus and capture

 private:
  friend void SetGeneratorMode(SignalState& s, GeneratorMode mode);
  GeneratorMode generatorMode_ = GeneratorMode::None;
};

inline void SetGeneratorMode(SignalState& s, GeneratorMode mode) { s.generatorMode_ = mode; }

}  // namespace brevanto
