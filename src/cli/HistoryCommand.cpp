/*
 * Implements the history command, which lists runs from a result store, filtered by serial, start
 * time, failure and count, as text, JSON or CSV. The options fill CliOptions, and the check
 * refuses --json together with --csv. The run first checks a CSV file path, then resolves the
 * store and, with --sync, sends runs kept back for a PostgreSQL server; only then does it query
 * and print. A sync that leaves runs unsent fails the command before anything is listed.
 */
#include <charconv>
#include <nlohmann/json.hpp>

#include "cli/CliErrors.h"
#include "cli/Commands.h"
#include "cli/ExportFiles.h"
#include "cli/StoreOptions.h"
#include "files/CsvFields.h"
#include "files/OutputFile.h"
#include "store/HistoryFormat.h"
#include "store/RunKeeping.h"
#include "store/RunStore.h"
#include "store/StoreTime.h"

namespace brevanto {

namespace {

// For example, "1 run", "0 runs" or "2 runs".
std::string Runs(int count) { return std::to_string(count) + (count == 1 ? " run" : " runs"); }

void Sync(const store::StoreTarget& target, CliIo& io) {
  if (target.Kind != store::StoreKind::Postgres) {
    throw UsageError(
        "--sync sends the runs kept back for a server: give --store postgresql://... (or set "
        "BREVANTO_STORE)");
  }
  const store::SendResult sent = store::SendUnsent(target);
  // The count is told unless nothing was sent and there was trouble, so a sync with nothing to
  // send still reports "sent 0 runs", while a total failure reports only the error.
  if (sent.Sent > 0 || sent.Trouble.empty()) io.Err << "sent " << Runs(sent.Sent) << " to " << target.Shown << '\n';
  // Throwing here stops the command before the listing, naming how many runs still wait.
  if (!sent.Trouble.empty()) throw RunError(Runs(sent.Left) + " still to be sent: " + sent.Trouble);
}

int RunHistory(const CliOptions& options, CliIo& io) {
  // The path is checked before the store is opened, so a bad file path fails first; standard
  // output needs no check.
  if (!options.CsvPath.empty() && options.CsvPath != StandardOutputPath) CheckOutputPath("--csv", options.CsvPath);
  const store::StoreTarget target = StoreNamed(options, io);
  if (options.Sync) Sync(target, io);

  // The filters are passed in this order: serial, UTC start time, failed only, and limit.
  const std::vector<store::HistoryRun> runs = store::History(
      *store::OpenStore(target), {options.Trace.Serial, options.SinceUtc, options.FailedOnly, options.Limit});
  // Without --csv the runs are printed as text, or as JSON with --json, through PrintResult.
  if (options.CsvPath.empty()) {
    io.PrintResult(store::HistoryJson(runs), store::HistoryText(runs));
    return ExitSuccess;
  }
  // Only the CSV form takes the loaded format settings; the text and JSON forms are built without
  // them.
  const std::string table = store::HistoryCsv(runs, LoadFormatSettings());
  if (options.CsvPath == StandardOutputPath) {
    io.Out << table;
  } else {
    WriteCsvFile(options.CsvPath, table);
  }
  return ExitSuccess;
}

// Parses --limit: the whole value must be a non-negative decimal that fits, so "10x", "-3", "" and
// an overflowing value go to WrongValue, and 0 means all runs.
long long LimitValue(const std::string& option, const std::string& value) {
  long long n = -1;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || end != value.data() + value.size() || n < 0) {
    WrongValue(option, value, "must be a whole number (0 for all runs)");
  }
  return n;
}

}  // namespace

Command HistoryCommand() {
  CommandOption csv{"--csv",
                    "  --csv [FILE]    the runs as CSV for a spreadsheet, into FILE or on standard\n"
                    "                  output\n",
                    true, [](CliOptions& o, auto& n, auto& v) {
                      // A bare --csv and --csv - both mean standard output; any other value goes
                      // through PathValue.
                      o.CsvPath =
                          v.empty() || v == StandardOutputPath ? std::string(StandardOutputPath) : PathValue(n, v);
                    }};
  // Lets --csv stand without a value, which the lambda above turns into standard output.
  csv.ValueOptional = true;
  return {
      .Name = "history",
      .Summary = "the runs kept by report --store and sweep --store, newest first",
      .Help =
          "Usage: brevanto history [OPTIONS]\n"
          "\n"
          "Lists the runs in the store, newest first: local time, serial, station,\n"
          "pass (FAIL outside the limits, - without limits), THD+N and noise of both\n"
          "channels, and the figures outside their limits. --json prints one JSON\n"
          "array of runs (each with serial, time in UTC, station, operator, lot,\n"
          "pass as true, false or null, and figures as {key: value}).\n"
          "\n",
      .Options = {StoreOption("  --store [URL]   the store to read: postgresql://USER@HOST:PORT/DB or an\n"
                              "                  SQLite file (default: BREVANTO_STORE, else the local store)\n"),
                  {"--serial", "  --serial SN     only the runs of this unit\n", true,
                   [](CliOptions& o, auto& n, auto& v) {
                     // An empty serial is refused rather than used as a filter.
                     if (v.empty()) WrongValue(n, v, "empty");
                     o.Trace.Serial = v;
                   }},
                  {"--since",
                   "  --since DATE    only runs from then on: YYYY-MM-DD or 'YYYY-MM-DD HH:MM',\n"
                   "                  local time (UTC with Z at the end)\n",
                   true,
                   [](CliOptions& o, auto& n, auto& v) {
                     // The typed local time, or a time ending in Z, becomes UTC, which is the form
                     // the store filter receives.
                     const std::optional<std::string> utc = store::UtcFromTyped(v);
                     if (!utc) WrongValue(n, v, "not a date: give YYYY-MM-DD or 'YYYY-MM-DD HH:MM'");
                     o.SinceUtc = *utc;
                   }},
                  {"--failed", "  --failed        only runs outside their limits or that failed\n", false,
                   [](CliOptions& o, auto&, auto&) { o.FailedOnly = true; }},
                  {"--limit", "  --limit N       the newest N runs (default 50; 0 for all)\n", true,
                   [](CliOptions& o, auto& n, auto& v) { o.Limit = LimitValue(n, v); }},
                  {"--json", "  --json          print the runs as one JSON array on one line\n", false,
                   [](CliOptions& o, auto&, auto&) { o.Json = true; }},
                  csv,
                  {"--sync", "  --sync          first send the runs kept back while the server was away\n", false,
                   [](CliOptions& o, auto&, auto&) { o.Sync = true; }}},
      .Notes =
          "\n"
          "A run stored while its PostgreSQL server could not be reached is kept in\n"
          "the local store ($XDG_DATA_HOME/brevanto/results.sqlite) and sent by\n"
          "--sync or by the next run stored there; a run sent twice is kept once.\n",
      .CheckOptions =
          [](const CliOptions& o) {
            // Both options choose the form of the output, so only one of them may be given.
            if (o.Json && !o.CsvPath.empty()) throw UsageError("--json and --csv: choose one");
          },
      .Run = RunHistory,
  };
}

}  // namespace brevanto
