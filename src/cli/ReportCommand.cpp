#include <cstdio>

#include "cli/CliErrors.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"
#include "cli/ExportFiles.h"
#include "cli/StoreOptions.h"
#include "files/OutputFile.h"
#include "measure/ReportRun.h"
#include "report/ReportFiles.h"
#include "report/ReportLimits.h"
#include "store/StationModel.h"

namespace brevanto {

namespace {

// The stimulus and the longest latency take 18.3 s; the limit only guards
// against a run that never ends.
constexpr int64_t ReportLimitMs = 60000;

std::optional<store::LimitsFile> ReadLimits(const std::string& path) {
  if (path.empty()) return std::nullopt;
  try {
    return store::ReadLimitsFile(path);
  } catch (const std::invalid_argument& e) {
    throw UsageError(std::string("--limits ") + e.what());
  }
}

std::string FigureLine(const report::Figure& f) {
  char value[32];
  std::snprintf(value, sizeof value, "%.6g", f.Value);
  return f.Key() + " " + value + (f.Unit.empty() ? "" : " " + f.Unit);
}

report::ReportContext ContextOf(CommandSession& session, const report::Traceability& trace) {
  Engine& engine = session.GetEngine();
  auto lock = engine.Lock();
  const SignalState& s = engine.State();
  return {s.PlaybackDeviceName, s.RecDeviceName[ReportRun::Slot], report::ReportDate(), trace};
}

// Both files are written even when one fails, so the report is never lost
// for one unwritable path.
void WriteReportFiles(const report::Report& r, const report::ReportContext& context, const CliOptions& options) {
  const PlotText text;
  WriteEach({{options.HtmlPath, [&] { WriteOutputFile(options.HtmlPath, report::ReportHtml(r, context)); }},
             {options.JsonPath, [&] { WriteOutputFile(options.JsonPath, report::ReportJson(r, context)); }}});
}

// How often the devices ran dry or over, which explains glitches that the
// loop itself did not make.
struct DeviceTrouble {
  uint32_t Underruns = 0, Overruns = 0;
};

DeviceTrouble TroubleSoFar(CommandSession& session) {
  auto lock = session.GetEngine().Lock();
  Workbench& w = session.GetWorkbench();
  return {w.Out().Underruns(), w.In().Overruns(ReportRun::Slot)};
}

void TellTrouble(std::ostream& err, const DeviceTrouble& before, const DeviceTrouble& after) {
  if (after.Underruns != before.Underruns) {
    err << "warning: the playback device ran out of audio " << after.Underruns - before.Underruns
        << " time(s) during the test (is the machine busy?)\n";
  }
  if (after.Overruns != before.Overruns) {
    err << "warning: the recording device lost audio " << after.Overruns - before.Overruns
        << " time(s) during the test (is the machine busy?)\n";
  }
}

int RunReport(const CliOptions& options, CliIo& io) {
  const std::optional<store::LimitsFile> limits = ReadLimits(options.LimitsPath);
  const std::optional<store::StoreTarget> storeTarget = StoreTargetOf(options, io);
  if (!options.HtmlPath.empty()) CheckOutputPath("--html", options.HtmlPath);
  // --json -: the report's JSON on standard output, in place of its lines.
  const bool jsonOut = options.JsonPath == StandardOutputPath;
  if (!options.JsonPath.empty()) CheckOutputPath("--json", options.JsonPath);
  CommandSession& session = io.Session(options.Fast);
  session.OpenPlayback(options.PlaybackDevice(), options.VolumePercent);
  session.OpenRecording(options.RecordingDevice());
  session.StartTick();
  session.Settle();

  const DeviceTrouble before = TroubleSoFar(session);
  ReportRun run(session.GetEngine());
  if (const auto refused = run.Start()) throw RunError(*refused);
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "report");
    const bool finished = session.Run(
        ReportLimitMs, {[&run] { run.Step(); }, {}}, [&run] { return !run.Running(); }, &bar,
        [&run] { return run.Progress(); });
    if (!finished) throw RunError("the report did not finish in time");
  }
  const report::Report& r = *run.Result();
  const report::ReportContext context = ContextOf(session, TraceOf(options));
  const std::vector<std::string> outside =
      limits ? report::OutsideLimits(r, limits->Limits) : std::vector<std::string>{};
  const int status = store::ReportExitStatus(r, outside);
  // Kept first, so that a file that can not be written costs not the run;
  // a unit that gave nothing back is a result too.
  const bool kept = !storeTarget || StoreRun(*storeTarget, store::ReportRun(r, context, limits, status), io);
  if (r.Refusal) throw RunError(*r.Refusal);
  if (!jsonOut) {
    io.Out << TraceLines(options, context.Trace);
    for (const report::Figure& f : r.Figures) io.Out << FigureLine(f) << '\n';
  }
  for (const report::Warning& w : r.Warnings) io.Err << "warning: " << w.Text << '\n';
  TellTrouble(io.Err, before, TroubleSoFar(session));
  WriteReportFiles(r, context, options);

  for (const std::string& o : outside) io.Err << "outside limits: " << o << '\n';
  // A run that could be kept nowhere was told as it failed.
  return kept ? status : ExitFailure;
}

}  // namespace

Command ReportCommand() {
  return {
      .Name = "report",
      .Summary = "sound card report: the whole loop characterised in one run",
      .Help =
          "Usage: brevanto report [OPTIONS]\n"
          "\n"
          "Plays an 18 s test signal on the playback device, records the recording\n"
          "device, and measures the whole loop: level, latency, clock offset, glitches,\n"
          "frequency response, THD and THD+N, noise, dynamic range, IMD and crosstalk,\n"
          "for each channel. Prints one 'name value unit' line per figure; warnings go\n"
          "to standard error. Refuses (exit 1) when nothing comes back.\n"
          "\n",
      .Options = OptionList(
          {DeviceOptions(),
           {VolumeOption(),
            {"--html", "  --html FILE     write the report as one HTML page\n", true,
             [](CliOptions& o, auto& n, auto& v) { o.HtmlPath = PathValue(n, v); }},
            {"--json",
             "  --json FILE     write the report as JSON ('-': on standard output, instead\n"
             "                  of the figure lines)\n",
             true, [](CliOptions& o, auto& n, auto& v) { o.JsonPath = v == StandardOutputPath ? v : PathValue(n, v); }},
            {"--limits", "  --limits FILE   'name min max' lines; exit 3 when a figure is outside\n", true,
             [](CliOptions& o, auto& n, auto& v) { o.LimitsPath = PathValue(n, v); }}},
           TraceOptions(),
           {StoreOption("  --store [URL]   keep the run: postgresql://USER@HOST:PORT/DB or an SQLite\n"
                        "                  file (default: BREVANTO_STORE, else the local store)\n")}}),
      .Notes =
          "\n"
          "A limits name is a figure's key (thd_db_left) or its name for both channels\n"
          "(thd_db). Exit status 3: a figure lies outside its limits or is missing.\n"
          "With --store, a run the server can not take is kept in the local store and\n"
          "sent later (brevanto history --sync); the exit status stays the report's.\n",
      .Run = RunReport,
  };
}

}  // namespace brevanto
