#pragma once
// What the report window keeps about the station, without widgets: the
// unit's serial (counted up after each run when asked), the operator and
// lot, the limits file chosen and the verdict against it, the store each
// run goes to, and the last runs in that store. The window shows this and
// forwards the user's edits; the command line keeps the same runs the same
// way (RunKeeping.h).
//
// One thread at a time. FinishRun and RefreshHistory wait for the store,
// which for a server can take seconds: the window calls them off its own
// thread.

#include <optional>
#include <string>
#include <vector>

#include "report/ReportFiles.h"
#include "store/RunKeeping.h"
#include "store/RunRecord.h"
#include "store/RunStore.h"
#include "store/StoreTarget.h"

namespace brevanto::store {

struct StationSettings {
  std::string Serial, Operator, Lot;
  bool AutoIncrement = false;  // the serial counted up after each run
  std::string LimitsPath;      // the limits file chosen; empty for none
  bool StoreRuns = false;      // each run kept in the store below
  // A PostgreSQL URL or an SQLite file; empty for BREVANTO_STORE, else the
  // user's own SQLite file.
  std::string Store;

  bool operator==(const StationSettings&) const = default;
};

// In the program's settings file, group "Station". A URL is written without
// its password, which belongs in ~/.pgpass or PGPASSWORD, not in a settings
// file in the clear. Missing values keep their defaults.
StationSettings ReadStationSettings();
// False when the file could not be written.
bool WriteStationSettings(const StationSettings& settings);

// A finished run as the window shows it.
struct FinishedRun {
  RunRecord Run;
  std::optional<bool> Pass;          // none without limits
  std::vector<std::string> Outside;  // one sentence per figure outside its limits
  bool Stored = false;               // in the store (or kept back for its server)
  std::string StoreMessage;          // what the store said, empty when all went well
};

class StationModel {
 public:
  static constexpr int HistoryLength = 50;

  // `local`: where runs wait while their server is away.
  explicit StationModel(StationSettings settings, StoreTarget local = LocalStore());

  const StationSettings& Settings() const { return settings_; }
  // Changed settings; the limits are read again when their path changed.
  // Returns why the limits file could not be read, which leaves no limits.
  std::optional<std::string> SetSettings(const StationSettings& settings);

  bool HasLimits() const { return limits_.has_value(); }

  // The report just made: judged against the limits, stored when the
  // settings say so, and the serial counted up when they ask. The context's
  // traceability is taken from the settings (the station is the host name).
  FinishedRun FinishRun(const report::Report& r, const report::ReportContext& context);
  // The verdict of the last run; none before one or without limits.
  std::optional<bool> LastPass() const { return lastPass_; }

  // The last HistoryLength runs of the store; on failure the reason, and the
  // list as it was.
  std::optional<std::string> RefreshHistory();
  const std::vector<HistoryRun>& History() const { return history_; }

 private:
  StoreTarget Target() const;
  std::optional<std::string> ReadLimits();

  StationSettings settings_;
  StoreTarget local_;
  std::optional<LimitsFile> limits_;
  std::optional<bool> lastPass_;
  std::vector<HistoryRun> history_;
};

// The exit status a run ends with on the command line: 1 when nothing came
// back, 3 outside its limits, else 0. The window stores the same.
int ReportExitStatus(const report::Report& r, const std::vector<std::string>& outside);

// A limits file read and parsed; std::invalid_argument naming the file and
// the line otherwise.
LimitsFile ReadLimitsFile(const std::string& path);

}  // namespace brevanto::store
