#pragma once
// What the sound card report plays: one stereo stimulus, 16-bit at 44100
// frames/s, made of named segments in a fixed schedule. The whole loop's
// capture is analysed afterwards; the schedule tells the analysis where each
// segment lies and the player which step is running.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brevanto::report {

constexpr int ReportRate = 44100;
constexpr double FullScale = 32767;
// The stimulus is a whole number of the engine's 100 ms blocks long.
constexpr int64_t BlockFrames = 4410;
// The analysis finds round-trip latencies from 0 up to this: a sound
// server's loop with a generous buffer, or a network in between.
constexpr int64_t MaxLatencyFrames = 2 * ReportRate;

constexpr double ToneHz = 1000;
constexpr double ToneDbfs = -3;
constexpr double QuietToneDbfs = -60;
// The sweep starts an octave below the band, so that the response is
// right down to 20 Hz.
constexpr double SweepStartHz = 10;
constexpr double SweepEndHz = 20000;
constexpr double SweepDbfs = -3;
constexpr double ImdLowHz = 60;
constexpr double ImdHighHz = 7000;
constexpr double ImdRatio = 4;  // the low tone's amplitude over the high one's
constexpr double ImdPeakDbfs = -3;

enum class SegmentKind {
  LoopCheck,        // 1 kHz at -3 dBFS on both channels: is anything coming back?
  Tone,             // the same tone going on: clock offset, glitches, THD
  SweepLeft,        // exponential sweep on the left channel alone
  SweepRight,       // the same on the right channel alone
  Silence,          // noise level
  QuietTone,        // 1 kHz at -60 dBFS: dynamic range
  Intermodulation,  // 60 Hz and 7 kHz at 4:1
};

struct Segment {
  SegmentKind Kind;
  std::string Name;  // the step's name as the user sees it
  int64_t Start;     // first frame in the stimulus
  int64_t Frames;
  int64_t End() const { return Start + Frames; }
};

// The segments in playing order. Silent gaps lie between some of them, so
// that the loop's response to one has died away before the next is analysed.
const std::vector<Segment>& ReportSchedule();
const Segment& FindSegment(SegmentKind kind);

// Frames of the stimulus: the schedule's end rounded up to whole blocks.
int64_t StimulusFrames();
// Frames to record, counted from the first frame played: the stimulus and
// the longest latency the analysis looks for.
int64_t CaptureFrames();
// Capture frames, counted from the first frame played, that the loop check
// needs: the tone after the longest latency measured, and time to see a
// slower loop's tone arrive.
int64_t LoopCheckFrames();

// The sweep's frequency is SweepStartHz * exp(t / SweepTimeConstant()).
double SweepTimeConstant();

struct Stimulus {
  std::vector<int16_t> Samples;  // interleaved left, right
  int64_t Frames() const { return static_cast<int64_t>(Samples.size() / 2); }
};

Stimulus MakeStimulus();

}  // namespace brevanto::report
