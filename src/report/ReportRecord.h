#pragma once
// The sound card report as a record: figures per channel with value, unit
// and grade, curves, warnings, or a refusal when nothing came back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/ReportFormat.h"

namespace brevanto::report {

enum class Channel { Left, Right };
constexpr Channel Channels[] = {Channel::Left, Channel::Right};
std::string_view ChannelName(Channel c);  // "left", "right"

enum class Grade { None, Excellent, VeryGood, Good, Average, Poor };
std::string_view GradeText(Grade g);  // "excellent", ..., "" for None

struct Figure {
  std::string Name;     // e.g. "thd_db"; with the channel, the key scripts use
  std::string Caption;  // e.g. "THD at 1 kHz, -3 dBFS"
  Channel Of;
  double Value;
  std::string Unit;  // e.g. "dB", "%", "dBFS(A)", "ms", "" for a count
  Grade Rating = Grade::None;
  // Why the figure is no measurement (e.g. "glitch at 9.60 s"): its Value is
  // then NaN and it has no grade. Empty for a measurement.
  std::string Invalid = {};
  // Set when the figure lies below what the format and the analysis
  // resolve: the bound, which Value then holds too (so that limits and plots
  // read a number on the safe side), and the texts write as "< bound".
  std::optional<double> Below = {};
  // Set when the figure lies above what the format and the analysis
  // resolve (a dynamic range past the format's own floor): the bound,
  // which Value holds too, and the texts write as "> bound".
  std::optional<double> Above = {};

  std::string Key() const;  // "thd_db_left"
  // The value as the text lines write it, "< " and the bound, or
  // "not measured: " and the reason.
  std::string ValueText(int digits = 6, std::string_view point = ".") const;
};

// A figure's value as every text of the report writes it: `digits`
// significant digits, as printf's "%g" gives them in the C locale, with
// `point` for the decimal point. Nothing here reads the process's locale,
// which Qt sets from the environment once it starts, so the lines on
// standard output, the HTML page and the limits' messages read the same
// wherever they are written.
std::string FigureNumber(double value, int digits = 6, std::string_view point = ".");

// `Hz` is the point's place on the curve's x axis, in the curve's XUnit.
struct CurvePoint {
  double Hz, Value;
};

struct Curve {
  std::string Name;  // e.g. "response"
  std::string Caption;
  Channel Of;
  std::string Unit;
  std::vector<CurvePoint> Points;  // rising frequency (or time)
  std::string XUnit = "Hz";        // "ms" for the impulse and step responses
};

// ShortCapture: the recording ended before a segment came back;
// NothingBack: nothing came back during a segment after the loop check;
// UnknownTiming: the devices could not tell when they played and recorded.
// The rest are the path checks (PathChecks.h).
enum class WarningKind {
  Clipping,
  TooLow,
  Glitches,
  ShortCapture,
  NothingBack,
  UnknownTiming,
  ChannelsSwapped,
  PolarityInverted,
  BandLimited,
  LevelMismatch,
  DcOffset,
};

// The warning's code, which files and scripts go by while its text may be
// reworded: "clipping", "low_level", ... Each kind has its own, and a code
// once given never changes.
std::string_view WarningCode(WarningKind k);

struct Warning {
  WarningKind Kind;
  std::optional<Channel> Of;  // none for a warning about the loop as a whole
  std::string Text;
};

// A glitch: where in the stimulus (seconds from its first frame) the capture
// broke its sine.
struct Glitch {
  Channel Of;
  double Seconds;
};

// One device stream's buffering as the loop ran through it.
struct StreamFigures {
  int64_t BufferFrames = 0;
  int64_t PeriodFrames = 0;
  double WaitMs = 0;  // a frame's mean wait in the stream
};

struct Report {
  // Nothing came back: no figures, only this message.
  std::optional<std::string> Refusal;
  // What the stimulus was played and the loop recorded at.
  Format Measured{};
  // The streams' buffering, when the devices have buffers and tell how
  // long frames wait in them; the latency figures then include those waits.
  std::optional<StreamFigures> PlaybackStream, RecordingStream;
  std::vector<Figure> Figures;
  std::vector<Curve> Curves;
  std::vector<Warning> Warnings;
  std::vector<Glitch> Glitches;

  const Figure* Find(std::string_view name, Channel c) const;
  const Curve* FindCurve(std::string_view name, Channel c) const;
};

}  // namespace brevanto::report
