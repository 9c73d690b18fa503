#pragma once
// The runs in a database: its tables made or upgraded when it is opened,
// runs saved whole or not at all, read back, listed newest first, and the
// local list of runs still to be sent to a server.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/Database.h"
#include "store/RunRecord.h"
#include "store/StoreTarget.h"

namespace brevanto::store {

// The schema version this program makes; each version is a migration in
// code (RunStore.cpp), applied in order.
int LatestSchemaVersion();

// Makes or upgrades the tables, one connection at a time. Throws
// StoreError for a store made by a newer Brevanto, which this one leaves
// alone.
void Migrate(Database& db);

// The store opened and migrated. Throws StoreError.
std::unique_ptr<Database> OpenStore(const StoreTarget& target);

// Saves the run, its figures, curves and warnings in one transaction.
// False, and nothing changed, when a run of its id is there already.
bool SaveRun(Database& db, const RunRecord& run);
std::optional<RunRecord> LoadRun(Database& db, const std::string& id);

struct HistoryQuery {
  std::string Serial;       // only this unit's runs, when given
  std::string SinceUtc;     // only runs from then on (RunRecord::Time's form), when given
  bool FailedOnly = false;  // only runs outside their limits or that failed (exit status 1)
  int64_t Limit = 50;       // the newest so many; 0 for all
};

struct HistoryRun {
  std::string Id, Time, Command;
  report::Traceability Trace;
  std::optional<bool> Pass;
  int ExitStatus = 0;
  std::vector<std::pair<std::string, std::optional<double>>> Figures;  // in the report's order
  std::vector<std::string> Outside;                                    // the keys of the figures outside their limits
};

// Newest first.
std::vector<HistoryRun> History(Database& db, const HistoryQuery& query);

// The run kept in the local store and listed as still to be sent to the
// server `target` (a StoreTarget's Key), in one transaction.
void KeepUnsent(Database& local, const RunRecord& run, const std::string& target);
// The ids of the runs still to be sent to `target`, oldest first.
std::vector<std::string> UnsentRuns(Database& local, const std::string& target);
void ForgetUnsent(Database& local, const std::string& id, const std::string& target);

}  // namespace brevanto::store
