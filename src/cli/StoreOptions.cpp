/*
 * The traceability setters check each value and mark the run as traced. TraceOf and TraceLines
 * turn those values into the record's fields and the text lines. StoreNamed chooses a target from
 * --store and BREVANTO_STORE. StoreTargetOf adds the early open of an SQLite file, and StoreRun
 * keeps a finished run and reports on standard error anything short of a plain success.
 */
#include "cli/StoreOptions.h"

#include <cstdlib>
#include <stdexcept>

#include "cli/CliErrors.h"
#include "cli/CliPrompter.h"
#include "cli/Commands.h"
#include "store/RunKeeping.h"
#include "store/RunStore.h"

namespace brevanto {

namespace {

// A field of a unit's record: something to find it by again.
std::string TraceValue(const std::string& option, const std::string& value) {
  // A line break is refused because TraceLines prints each field as one "name value" line.
  if (value.empty()) WrongValue(option, value, "empty");
  if (value.find_first_of("\r\n") != std::string::npos) WrongValue(option, value, "must be one line");
  return value;
}

// 1 gives "1 run"; 0 and 2 give "0 runs" and "2 runs".
std::string Runs(int count) { return std::to_string(count) + (count == 1 ? " run" : " runs"); }

}  // namespace

std::vector<CommandOption> TraceOptions() {
  return {
      {"--serial", "  --serial SN     the serial number of the unit tested\n", true,
       [](CliOptions& o, auto& n, auto& v) { o.Trace.Serial = TraceValue(n, v), o.Traced = true; }},
      {"--operator", "  --operator NAME who tested it\n", true,
       [](CliOptions& o, auto& n, auto& v) { o.Trace.Operator = TraceValue(n, v), o.Traced = true; }},
      {"--lot", "  --lot LOT       the production lot or batch\n", true,
       [](CliOptions& o, auto& n, auto& v) { o.Trace.Lot = TraceValue(n, v), o.Traced = true; }},
      {"--station", "  --station NAME  the test station (default: the host name)\n", true,
       [](CliOptions& o, auto& n, auto& v) { o.Trace.Station = TraceValue(n, v), o.Traced = true; }},
  };
}

CommandOption StoreOption(const std::string& help) {
  CommandOption option{"--store", help, true, [](CliOptions& o, auto& n, auto& v) {
                         // A bare --store sets Store to "" rather than leaving it empty, so
                         // StoreTargetOf still keeps the run and ChooseStore gets "" to choose
                         // from.
                         if (v.empty()) {
                           o.Store = "";
                           return;
                         }
                         try {
                           const store::StoreTarget target = store::ParseStoreTarget(v);
                           // A file means what it meant where it was typed.
                           o.Store = target.Kind == store::StoreKind::Sqlite ? PathValue(n, target.Address) : v;
                         } catch (const std::invalid_argument& e) {
                           // The masked form is shown, so a password in the URL is not echoed in
                           // the error.
                           WrongValue(n, store::MaskedUrl(v), e.what());
                         }
                       }};
  // This lets --store be followed directly by another option, as the header's "--store --fast"
  // example needs.
  option.ValueOptional = true;
  return option;
}

report::Traceability TraceOf(const CliOptions& options) {
  report::Traceability trace = options.Trace;
  // The host name is filled in only when --station was not given.
  if (trace.Station.empty()) trace.Station = store::HostName();
  return trace;
}

std::string TraceLines(const CliOptions& options, const report::Traceability& trace) {
  // An untraced run prints nothing even though TraceOf has filled in the station.
  if (!options.Traced) return "";
  std::string lines;
  // The order is fixed and empty fields are skipped: a serial of A1 plus a station of bench give
  // "serial A1\nstation bench\n".
  for (const auto& [name, value] : {std::pair<const char*, const std::string&>{"serial", trace.Serial},
                                    {"operator", trace.Operator},
                                    {"lot", trace.Lot},
                                    {"station", trace.Station}}) {
    if (!value.empty()) lines += std::string(name) + " " + value + "\n";
  }
  return lines;
}

store::StoreTarget StoreNamed(const CliOptions& options, CliIo& io) {
  // This may be null when the variable is unset; ChooseStore receives it as is.
  const char* environment = std::getenv("BREVANTO_STORE");
  store::StoreTarget target;
  try {
    target = store::ChooseStore(options.Store.value_or(""), environment);
  } catch (const std::invalid_argument& e) {
    throw UsageError("BREVANTO_STORE '" + store::MaskedUrl(environment ? environment : "") + "': " + e.what());
  }
  // Only a password typed on the command line is warned of, not one from the environment.
  if (options.Store && store::HoldsPassword(*options.Store)) {
    io.Err << "warning: the password in --store can be read by other users of this machine while the command "
              "runs; keep it in ~/.pgpass or PGPASSWORD\n";
  }
  return target;
}

std::optional<store::StoreTarget> StoreTargetOf(const CliOptions& options, CliIo& io) {
  // Without --store the run is not kept at all.
  if (!options.Store) return std::nullopt;
  const store::StoreTarget target = StoreNamed(options, io);
  // Only a file store is opened here; a server is first contacted when StoreRun keeps the run.
  if (target.Kind == store::StoreKind::Sqlite) {
    try {
      store::OpenStore(target);
    } catch (const store::StoreError& e) {
      throw RunError(e.what());
    }
  }
  return target;
}

bool StoreRun(const store::StoreTarget& target, const store::RunRecord& run, CliIo& io) {
  store::KeptRun kept;
  try {
    // A StoreError means the run was kept nowhere: its message is put on one line and false is
    // returned.
    kept = store::KeepRun(target, run);
  } catch (const store::StoreError& e) {
    io.Err << "brevanto " << run.Command << ": the run could not be stored: " << OneLine(e.what()) << '\n';
    return false;
  }
  // The run is still kept, in the local default store, and the message tells which history command
  // will send it.
  if (kept.Unsent) {
    io.Err << "warning: " << OneLine(kept.Trouble) << "; the run is kept in " << store::DefaultStorePath()
           << " until 'brevanto history --sync --store " << target.Shown << "' sends it\n";
  }
  // Runs kept back earlier are sent along with this one, and those still left are counted.
  if (kept.Earlier.Sent > 0) io.Err << "sent " << Runs(kept.Earlier.Sent) << " kept back earlier\n";
  if (!kept.Earlier.Trouble.empty()) {
    io.Err << "warning: " << Runs(kept.Earlier.Left)
           << " kept back earlier still to be sent: " << OneLine(kept.Earlier.Trouble) << '\n';
  }
  // True also for an unsent run, because it is kept locally.
  return true;
}

}  // namespace brevanto
