#pragma once
// What the sound card report plays: one stereo stimulus at a sample format
// (16-bit at 44100 frames/s unless asked otherwise), made of named segments
// in a fixed schedule whose times are in seconds, so that frames follow the
// rate. The whole loop's capture is analysed afterwards; the schedule tells
// the analysis where each segment lies and the player which step is running.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "report/ReportFormat.h"

namespace brevanto::report {

constexpr double FullScale = 32767;
// Wide integer samples are held left-justified in 32 bits, as a 32-bit
// stream carries them; a 24-bit sample is the top 24 of them.
constexpr double WideFullScale = 2147483647;
// The stimulus is a whole number of the engine's 100 ms blocks long.
constexpr int64_t BlockFrames = 4410;
// The analysis finds round-trip latencies from 0 up to this: a sound
// server's loop with a generous buffer, or a network in between.
constexpr int64_t MaxLatencyFrames = 2 * ReportRate;

int64_t BlockFramesAt(int rate);
int64_t MaxLatencyFramesAt(int rate);

constexpr double ToneHz = 1000;
constexpr double ToneDbfs = -3;
constexpr double QuietToneDbfs = -60;
// The sweep starts an octave below the band, so that the response is
// right down to 20 Hz.
constexpr double SweepStartHz = 10;
constexpr double SweepEndHz = 20000;
// Where the sweep ends at a rate: SweepEndHz up to 44.1 kHz, 0.45 x the rate
// above it (so that the response reaches that far), and below 0.46 x the
// rate at lower ones.
double SweepTopHz(int rate);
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

// The segments in playing order, in frames at `rate`. Silent gaps lie between
// some of them, so that the loop's response to one has died away before the
// next is analysed. Any thread; a schedule once made stays where it is.
const std::vector<Segment>& ReportSchedule(int rate = ReportRate);
const Segment& FindSegment(SegmentKind kind, int rate = ReportRate);

// Frames of the stimulus: the schedule's end rounded up to whole blocks.
int64_t StimulusFrames(int rate = ReportRate);
// Frames to record, counted from the first frame played: the stimulus and
// the longest latency the analysis looks for.
int64_t CaptureFrames(int rate = ReportRate);
// Capture frames, counted from the first frame played, that the loop check
// needs: the tone after the longest latency measured, and time to see a
// slower loop's tone arrive.
int64_t LoopCheckFrames(int rate = ReportRate);

// The sweep's frequency is SweepStartHz * exp(t / SweepTimeConstant()).
double SweepTimeConstant();

// Interleaved left, right, in the format's own samples: Samples for 16 bits,
// Wide for 24 and 32 (left-justified), Floats for float; the others empty.
struct Stimulus {
  Format Of;
  std::vector<int16_t> Samples;
  std::vector<int32_t> Wide;
  std::vector<float> Floats;
  int64_t Frames() const { return static_cast<int64_t>((Samples.size() + Wide.size() + Floats.size()) / 2); }
  // Sample i (interleaved) at full scale 1.
  double At(size_t i) const;
};

// The 16-bit stimulus at 44.1 kHz is rounded without dither, as it always
// was, so that its reports compare with those made before; every other
// integer format gets TPDF dither of one LSB (from a fixed seed: the same
// stimulus every time), and float none. Throws as CheckFormat does.
Stimulus MakeStimulus(const Format& format = {});

}  // namespace brevanto::report
