#pragma once
// One run as the store keeps it: who, what and where (the traceability,
// the devices, the program's version), the limits it was judged against and
// the verdict, and the result itself (figures, curves, warnings). Made once
// when the measurement ends, with an id of its own, so that a run sent
// twice (once kept locally while the server was away, then again) is still
// one run.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/ReportFiles.h"
#include "report/ReportLimits.h"
#include "report/ReportRecord.h"

namespace brevanto::store {

struct StoredFigure {
  std::string Key;              // "thd_db_left"
  std::optional<double> Value;  // none when not finite
  std::string Unit, Grade;
  std::optional<bool> InsideLimits;  // none when no limit names it

  bool operator==(const StoredFigure&) const = default;
};

struct StoredCurve {
  std::string Name, Channel, Unit;
  std::vector<report::CurvePoint> Points;

  bool operator==(const StoredCurve& o) const;
};

struct RunRecord {
  std::string Id;       // a random UUID
  std::string Time;     // UTC, "2026-03-02T14:05:09.123Z"
  std::string Command;  // "report" or "sweep"
  report::Traceability Trace;
  std::string ProgramVersion;
  std::string PlaybackDevice, RecordingDevice;
  std::string Format;  // "44100 Hz, 2 channels, 16 bit"
  // The limits file's text, and the SHA-256 in hex of the bytes read (the
  // text has any byte that is not UTF-8 replaced); none without limits.
  std::optional<std::string> LimitsText, LimitsSha256;
  std::optional<bool> Pass;  // none without limits
  int ExitStatus = 0;        // the measurement's own: 0, 1, or 3 outside limits
  std::vector<StoredFigure> Figures;
  std::vector<StoredCurve> Curves;
  std::vector<std::string> Warnings;

  bool operator==(const RunRecord&) const = default;
};

// The limits a run is judged against: the file's text and what it says,
// the figures' limits and the curves' masks.
struct LimitsFile {
  std::string Text;
  std::vector<report::Limit> Limits;
  std::vector<report::Mask> Masks{};
};

// What of `r` lies outside `limits`: the figures, then the curves.
std::vector<std::string> OutsideLimits(const report::Report& r, const LimitsFile& limits);

// A finished report as a run: each figure judged against `limits`, the
// verdict (a refused report, with its limits, fails: its figures are
// missing), the refusal and the warnings as warnings. Id and time are new.
RunRecord ReportRun(const report::Report& r, const report::ReportContext& context,
                    const std::optional<LimitsFile>& limits, int exitStatus);

// The fields every run has, the id and time new: for a command whose
// result is not a report.
RunRecord NewRun(const std::string& command, const report::ReportContext& context, int exitStatus);

// A random (version 4) UUID.
std::string NewRunId();
// Now, as RunRecord::Time writes it.
std::string UtcNow();
// The machine's host name, the default station.
std::string HostName();
// The one format both devices run at.
std::string StandardFormatText();

// Text the store can hold whatever the database: each byte sequence that
// is not UTF-8, and each NUL, becomes U+FFFD. Device names and limits files
// may hold any byte; PostgreSQL refuses such text outright.
std::string ValidText(const std::string& text);

}  // namespace brevanto::store
