/*
 * Keeps test runs in SQLite or PostgreSQL through the Database interface, with the same SQL for
 * both and parameters bound as $1, $2 and so on. OpenStore connects and calls Migrate, which
 * brings the schema up to the last entry of Migrations() and records each version it applies in
 * schema_version. SaveRun and KeepUnsent both build their inserts with RunStatements and run them
 * as one atomic batch, so a run is stored with all its child rows or not at all. LoadRun, History
 * and UnsentRuns read the rows back, and ForgetUnsent removes a run from the list of runs waiting
 * for a server.
 */
#include "store/RunStore.h"

#include <nlohmann/json.hpp>

namespace brevanto::store {

namespace {

// One schema step: Version is recorded in schema_version once every statement in Statements has
// run.
struct Migration {
  int Version;
  std::vector<std::string> Statements;
};

// One schema for SQLite and PostgreSQL: types both know (BOOLEAN is 0 and 1
// in SQLite), times as UTC text that sorts as it reads, a curve's points as
// one JSON text. A later version appends a migration; a published one is
// never changed.
const std::vector<Migration>& Migrations() {
  // Built once on first use and listed in ascending Version, because LatestSchemaVersion takes
  // back() and Migrate applies entries in this order; runs_by_time matches History's time-then-id
  // ordering, and runs_by_serial matches its serial filter.
  static const std::vector<Migration> migrations = {
      {1,
       {"CREATE TABLE runs ("
        "id TEXT PRIMARY KEY, "
        "time_utc TEXT NOT NULL, "
        "command TEXT NOT NULL, "
        "serial TEXT, "
        "operator_name TEXT, "
        "lot TEXT, "
        "station TEXT, "
        "program_version TEXT NOT NULL, "
        "playback_device TEXT NOT NULL, "
        "recording_device TEXT NOT NULL, "
        "format TEXT NOT NULL, "
        "limits_text TEXT, "
        "limits_sha256 TEXT, "
        "pass BOOLEAN, "
        "exit_status INTEGER NOT NULL)",
        "CREATE INDEX runs_by_time ON runs (time_utc, id)", "CREATE INDEX runs_by_serial ON runs (serial, time_utc)",
        "CREATE TABLE figures ("
        "run_id TEXT NOT NULL REFERENCES runs (id) ON DELETE CASCADE, "
        "ordinal INTEGER NOT NULL, "
        "key TEXT NOT NULL, "
        "value DOUBLE PRECISION, "
        "unit TEXT NOT NULL, "
        "grade TEXT NOT NULL, "
        "inside_limits BOOLEAN, "
        "PRIMARY KEY (run_id, ordinal))",
        // "Which units failed THD this week" looks a figure up by its key.
        "CREATE INDEX figures_by_key ON figures (key, inside_limits)",
        "CREATE TABLE curves ("
        "run_id TEXT NOT NULL REFERENCES runs (id) ON DELETE CASCADE, "
        "ordinal INTEGER NOT NULL, "
        "name TEXT NOT NULL, "
        "channel TEXT NOT NULL, "
        "unit TEXT NOT NULL, "
        "points TEXT NOT NULL, "
        "PRIMARY KEY (run_id, ordinal))",
        "CREATE TABLE warnings ("
        "run_id TEXT NOT NULL REFERENCES runs (id) ON DELETE CASCADE, "
        "ordinal INTEGER NOT NULL, "
        "message TEXT NOT NULL, "
        "PRIMARY KEY (run_id, ordinal))",
        // Used in a station's local store only: runs kept while their
        // server could not be reached, by the server's URL without password.
        "CREATE TABLE unsent ("
        "run_id TEXT NOT NULL REFERENCES runs (id) ON DELETE CASCADE, "
        "target TEXT NOT NULL, "
        "PRIMARY KEY (run_id, target))"}},
  };
  return migrations;
}

// Gives 0 when the query returns no row; it throws StoreError when schema_version does not exist,
// which Migrate catches on its first, unlocked read.
int64_t CurrentVersion(Database& db) {
  const std::vector<Row> rows = db.Query("SELECT MAX(version) FROM schema_version");
  return rows.empty() ? 0 : rows[0].Int(0);
}

// Called from both of Migrate's checks, so a newer store is refused before any write and again
// after the lock is taken.
[[noreturn]] void Newer(int64_t version) {
  throw StoreError("the store was made by a newer Brevanto (schema version " + std::to_string(version) +
                   "; this one knows up to " + std::to_string(LatestSchemaVersion()) + ")");
}

// An empty string is stored as NULL, so an unset serial, operator, lot or station becomes NULL
// rather than ''.
Value Text(const std::string& text) { return text.empty() ? Value{} : Value{text}; }
Value Text(const std::optional<std::string>& text) { return text ? Value{*text} : Value{}; }
Value Flag(const std::optional<bool>& flag) { return flag ? Value{*flag} : Value{}; }
Value Real(const std::optional<double>& v) { return v ? Value{*v} : Value{}; }
std::optional<std::string> OptionalText(const Row& row, size_t column) {
  return row.IsNull(column) ? std::nullopt : std::optional(row.Text(column));
}

// A curve's points as [[hz, value], ...].
std::string PointsJson(const std::vector<report::CurvePoint>& points) {
  nlohmann::json j = nlohmann::json::array();
  for (const report::CurvePoint& p : points) j.push_back({p.Hz, p.Value});
  return j.dump();
}

// Parses without exceptions, so bad text gives an empty curve rather than a throw, and any entry
// that is not a pair of numbers is skipped: "[[20,0.5],[\"x\",1]]" yields one point, (20, 0.5).
std::vector<report::CurvePoint> PointsOf(const std::string& text) {
  std::vector<report::CurvePoint> points;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_array()) return points;
  for (const auto& p : j) {
    if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number()) {
      points.push_back({p[0].get<double>(), p[1].get<double>()});
    }
  }
  return points;
}

// The statements that save the run and everything in it, the run's own
// first. A run whose id is there already changes nothing: its figures,
// curves and warnings are there too, by the same keys.
std::vector<Statement> RunStatements(const RunRecord& run) {
  // The runs insert must come first: SaveRun reads its change count as front(), and the child rows
  // reference runs (id).
  std::vector<Statement> statements;
  statements.push_back(
      {"INSERT INTO runs (id, time_utc, command, serial, operator_name, lot, station, program_version, "
       "playback_device, recording_device, format, limits_text, limits_sha256, pass, exit_status) VALUES " +
           Placeholders(1, 15) + " ON CONFLICT (id) DO NOTHING",
       {run.Id, run.Time, run.Command, Text(run.Trace.Serial), Text(run.Trace.Operator), Text(run.Trace.Lot),
        Text(run.Trace.Station), run.ProgramVersion, run.PlaybackDevice, run.RecordingDevice, run.Format,
        Text(run.LimitsText), Text(run.LimitsSha256), Flag(run.Pass), int64_t{run.ExitStatus}}});
  // One statement per table, each with every row.
  if (!run.Figures.empty()) {
    // The parameters go in row by row, seven per figure and in the column order above; each
    // ordinal is the figure's index from 0, which keeps the report's order for LoadRun and
    // History.
    Statement s{"INSERT INTO figures (run_id, ordinal, key, value, unit, grade, inside_limits) VALUES " +
                    Placeholders(run.Figures.size(), 7) + " ON CONFLICT DO NOTHING",
                {}};
    for (size_t i = 0; i < run.Figures.size(); ++i) {
      const StoredFigure& f = run.Figures[i];
      s.Params.insert(s.Params.end(),
                      {run.Id, static_cast<int64_t>(i), f.Key, Real(f.Value), f.Unit, f.Grade, Flag(f.InsideLimits)});
    }
    statements.push_back(std::move(s));
  }
  if (!run.Curves.empty()) {
    Statement s{"INSERT INTO curves (run_id, ordinal, name, channel, unit, points) VALUES " +
                    Placeholders(run.Curves.size(), 6) + " ON CONFLICT DO NOTHING",
                {}};
    for (size_t i = 0; i < run.Curves.size(); ++i) {
      const StoredCurve& c = run.Curves[i];
      s.Params.insert(s.Params.end(),
                      {run.Id, static_cast<int64_t>(i), c.Name, c.Channel, c.Unit, PointsJson(c.Points)});
    }
    statements.push_back(std::move(s));
  }
  if (!run.Warnings.empty()) {
    Statement s{"INSERT INTO warnings (run_id, ordinal, message) VALUES " + Placeholders(run.Warnings.size(), 3) +
                    " ON CONFLICT DO NOTHING",
                {}};
    for (size_t i = 0; i < run.Warnings.size(); ++i) {
      s.Params.insert(s.Params.end(), {run.Id, static_cast<int64_t>(i), run.Warnings[i]});
    }
    statements.push_back(std::move(s));
  }
  return statements;
}

}  // namespace

// Migrations() is never empty, so back() is always the highest version.
int LatestSchemaVersion() { return Migrations().back().Version; }

void Migrate(Database& db) {
  // The first read is outside any transaction and may fail; its failure leaves found empty, and an
  // empty optional compares neither equal to nor greater than latest, so control falls through to
  // the locked path.
  const int latest = LatestSchemaVersion();
  // The usual case, a store that is up to date, reads one row and creates
  // nothing (a station's database user need not be allowed to).
  std::optional<int64_t> found;
  try {
    found = CurrentVersion(db);
  } catch (const StoreError&) {
    // No table yet, or a connection that broke, which the next step tells.
  }
  if (found == latest) return;
  if (found > latest) Newer(*found);
  // The version is read again under the write transaction and the schema lock, because another
  // connection may have migrated between the first read and here; without this second check,
  // migrations would run twice.
  Transaction t(db, Transaction::Write);
  db.LockSchema();
  db.Execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL, applied_utc TEXT NOT NULL)");
  const int64_t version = CurrentVersion(db);
  if (version > latest) Newer(version);
  // For example, a store at version 0 runs every statement of migration 1 and then inserts the row
  // (1, now); each version is recorded in the same transaction as its statements, so a failure
  // rolls back both.
  for (const Migration& m : Migrations()) {
    if (m.Version <= version) continue;
    for (const std::string& statement : m.Statements) db.Execute(statement);
    db.Execute("INSERT INTO schema_version (version, applied_utc) VALUES ($1, $2)", {int64_t{m.Version}, UtcNow()});
  }
  t.Commit();
}

// Each open migrates, so a returned store always has the latest schema or the call has thrown.
std::unique_ptr<Database> OpenStore(const StoreTarget& target) {
  std::unique_ptr<Database> db =
      target.Kind == StoreKind::Postgres ? OpenPostgres(target.Address, target.Shown) : OpenSqlite(target.Address);
  Migrate(*db);
  return db;
}

// Gives 1 when the run row went in and 0 when ON CONFLICT skipped an id already present; in that
// case the child inserts also hit their keys and change nothing.
bool SaveRun(Database& db, const RunRecord& run) { return db.ExecuteAtomically(RunStatements(run)).front() == 1; }

std::optional<RunRecord> LoadRun(Database& db, const std::string& id) {
  // Runs the four queries in one transaction, so the run and its figures, curves and warnings come
  // from the same call.
  Transaction t(db, Transaction::Read);
  const std::vector<Row> runs = db.Query(
      "SELECT id, time_utc, command, serial, operator_name, lot, station, program_version, playback_device, "
      "recording_device, format, limits_text, limits_sha256, pass, exit_status FROM runs WHERE id = $1",
      {id});
  // Returns none for an unknown id; a run with no child rows is still returned, with empty lists.
  if (runs.empty()) return std::nullopt;
  const Row& r = runs[0];
  RunRecord run;
  run.Id = r.Text(0);
  run.Time = r.Text(1);
  run.Command = r.Text(2);
  run.Trace = {r.Text(3), r.Text(4), r.Text(5), r.Text(6)};
  run.ProgramVersion = r.Text(7);
  run.PlaybackDevice = r.Text(8);
  run.RecordingDevice = r.Text(9);
  run.Format = r.Text(10);
  run.LimitsText = OptionalText(r, 11);
  run.LimitsSha256 = OptionalText(r, 12);
  run.Pass = r.Flag(13);
  run.ExitStatus = static_cast<int>(r.Int(14));
  for (const Row& f : db.Query("SELECT key, value, unit, grade, inside_limits FROM figures WHERE run_id = $1 "
                               "ORDER BY ordinal",
                               {id})) {
    run.Figures.push_back({f.Text(0), f.Real(1), f.Text(2), f.Text(3), f.Flag(4)});
  }
  for (const Row& c :
       db.Query("SELECT name, channel, unit, points FROM curves WHERE run_id = $1 ORDER BY ordinal", {id})) {
    run.Curves.push_back({c.Text(0), c.Text(1), c.Text(2), PointsOf(c.Text(3))});
  }
  for (const Row& w : db.Query("SELECT message FROM warnings WHERE run_id = $1 ORDER BY ordinal", {id})) {
    run.Warnings.push_back(w.Text(0));
  }
  t.Commit();
  return run;
}

// Each filter adds a bound parameter whose number is the count so far. For example, serial "A12"
// with FailedOnly and Limit 50 gives " WHERE serial = $1 AND (pass = FALSE OR exit_status = 1)"
// and " LIMIT $2", with params ["A12", 50].
std::vector<HistoryRun> History(Database& db, const HistoryQuery& query) {
  // The statement is put together from fixed pieces only; what the user
  // typed is bound.
  std::string where;
  std::vector<Value> params;
  const auto condition = [&where](const std::string& text) { where += (where.empty() ? " WHERE " : " AND ") + text; };
  if (!query.Serial.empty()) {
    params.emplace_back(query.Serial);
    condition("serial = $" + std::to_string(params.size()));
  }
  if (!query.SinceUtc.empty()) {
    params.emplace_back(query.SinceUtc);
    condition("time_utc >= $" + std::to_string(params.size()));
  }
  if (query.FailedOnly) condition("(pass = FALSE OR exit_status = 1)");
  std::string limit;
  // LIMIT sits inside the subquery, so it counts runs rather than joined rows: 50 runs with 10
  // figures each return 500 rows but 50 HistoryRuns.
  if (query.Limit > 0) {
    params.emplace_back(query.Limit);
    limit = " LIMIT $" + std::to_string(params.size());
  }
  const std::string sql =
      "SELECT r.id, r.time_utc, r.command, r.serial, r.operator_name, r.lot, r.station, r.pass, r.exit_status, "
      "f.key, f.value, f.inside_limits FROM (SELECT id, time_utc, command, serial, operator_name, lot, station, "
      "pass, exit_status FROM runs" +
      where + " ORDER BY time_utc DESC, id DESC" + limit +
      ") AS r LEFT JOIN figures AS f ON f.run_id = r.id ORDER BY r.time_utc DESC, r.id DESC, f.ordinal";

  std::vector<HistoryRun> runs;
  // Rows arrive sorted by run and then by figure ordinal, so a new HistoryRun starts only when the
  // id changes, and each run's figures follow in report order.
  for (const Row& row : db.Query(sql, params)) {
    if (runs.empty() || runs.back().Id != row.Text(0)) {
      HistoryRun run;
      run.Id = row.Text(0);
      run.Time = row.Text(1);
      run.Command = row.Text(2);
      run.Trace = {row.Text(3), row.Text(4), row.Text(5), row.Text(6)};
      run.Pass = row.Flag(7);
      run.ExitStatus = static_cast<int>(row.Int(8));
      runs.push_back(std::move(run));
    }
    if (row.IsNull(9)) continue;  // a run without figures
    HistoryRun& run = runs.back();
    run.Figures.emplace_back(row.Text(9), row.Real(10));
    // Only an explicit false counts as outside; a NULL inside_limits, meaning no limit, does not.
    if (row.Flag(11) == false) run.Outside.push_back(row.Text(9));
  }
  return runs;
}

// The run and its unsent row are written atomically; running it twice for the same run and target
// is a no-op.
void KeepUnsent(Database& local, const RunRecord& run, const std::string& target) {
  std::vector<Statement> statements = RunStatements(run);
  statements.push_back(
      {"INSERT INTO unsent (run_id, target) VALUES ($1, $2) ON CONFLICT DO NOTHING", {run.Id, target}});
  local.ExecuteAtomically(statements);
}

std::vector<std::string> UnsentRuns(Database& local, const std::string& target) {
  std::vector<std::string> ids;
  // The join with runs supplies time_utc for oldest-first ordering, and the id breaks ties between
  // equal times.
  for (const Row& row : local.Query("SELECT u.run_id FROM unsent AS u JOIN runs AS r ON r.id = u.run_id "
                                    "WHERE u.target = $1 ORDER BY r.time_utc, r.id",
                                    {target})) {
    ids.push_back(row.Text(0));
  }
  return ids;
}

// Removes only the list entry; the run itself stays in the local store.
void ForgetUnsent(Database& local, const std::string& id, const std::string& target) {
  local.Execute("DELETE FROM unsent WHERE run_id = $1 AND target = $2", {id, target});
}

}  // namespace brevanto::store
