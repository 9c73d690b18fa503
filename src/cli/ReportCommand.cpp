/*
 * Runs the report command: limits and output paths are checked before any device opens, so a bad
 * option costs no measurement. The session then opens both devices, starts the tick and settles,
 * and a ReportRun is driven step by step under a progress bar until it stops running or
 * ReportLimitMs passes. Device underrun and overrun counters are sampled before and after the run,
 * so only trouble during the test is told. Figures go to standard output, warnings to standard
 * error, then the HTML and JSON files are written. Last, the figures are checked against the
 * limits, which chooses the exit status.
 */
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/CliErrors.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"
#include "cli/ExportFiles.h"
#include "files/OutputFile.h"
#include "measure/ReportRun.h"
#include "report/ReportFiles.h"
#include "report/ReportLimits.h"

namespace brevanto {

namespace {

// The stimulus and the longest latency take 18.3 s; the limit only guards
// against a run that never ends.
constexpr int64_t ReportLimitMs = 60000;
// Returned in place of ExitSuccess when OutsideLimits names at least one entry.
constexpr int ExitOutsideLimits = 3;

// Without --limits, OutsideLimits gets an empty list. The whole file is read into one string
// before parsing, and both an unopenable file and a parse error (std::invalid_argument from
// ParseLimits) become a UsageError naming the path.
std::vector<report::Limit> ReadLimits(const std::string& path) {
  if (path.empty()) return {};
  std::ifstream in(path);
  if (!in) throw UsageError("--limits '" + path + "': can not read the file");
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return report::ParseLimits(text.str());
  } catch (const std::invalid_argument& e) {
    throw UsageError("--limits '" + path + "': " + e.what());
  }
}

// %.6g keeps six significant digits: 0.0012345678 prints as 0.00123457 and 1234567 as 1.23457e+06.
// A figure with no unit gives "key value" with no trailing space.
std::string FigureLine(const report::Figure& f) {
  char value[32];
  std::snprintf(value, sizeof value, "%.6g", f.Value);
  return f.Key() + " " + value + (f.Unit.empty() ? "" : " " + f.Unit);
}

// The recording device name is taken from the slot ReportRun measures on.
report::ReportContext ContextOf(CommandSession& session) {
  Workbench& w = session.GetWorkbench();
  return {w.Out().Devices().PlaybackDeviceName, w.In().Devices().RecDeviceName[ReportRun::Slot], report::ReportDate()};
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

// Both counters are read under the engine's lock, as the tick's state is everywhere in these
// commands.
DeviceTrouble TroubleSoFar(CommandSession& session) {
  auto lock = session.GetEngine().Lock();
  Workbench& w = session.GetWorkbench();
  return {w.Out().Underruns(), w.In().Overruns(ReportRun::Slot)};
}

// Only the growth since `before` is told: 2 underruns before and 5 after print "ran out of audio 3
// time(s)".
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
  const std::vector<report::Limit> limits = ReadLimits(options.LimitsPath);
  if (!options.HtmlPath.empty()) CheckOutputPath("--html", options.HtmlPath);
  // --json -: the report's JSON on standard output, in place of its lines.
  const bool jsonOut = options.JsonPath == StandardOutputPath;
  if (!options.JsonPath.empty()) CheckOutputPath("--json", options.JsonPath);
  CommandSession& session = io.Session(options.Fast);
  session.OpenPlayback(options.PlaybackDevice(), options.VolumePercent);
  session.OpenRecording(options.RecordingDevice());
  session.StartTick();
  session.Settle();

  // Taken after Settle, so glitches while the devices start are not blamed on the test.
  const DeviceTrouble before = TroubleSoFar(session);
  ReportRun run(session.Bench());
  // Start gives a reason when it refuses; nothing is measured then.
  if (const auto refused = run.Start()) throw RunError(*refused);
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "report");
    const bool finished = session.Run(
        ReportLimitMs, {[&run] { run.Step(); }, {}}, [&run] { return !run.Running(); }, &bar,
        [&run] { return run.Progress(); });
    // The bar's destructor ends its line while this unwinds, so the error message starts on a
    // fresh line.
    if (!finished) throw RunError("the report did not finish in time");
  }
  const report::Report& r = *run.Result();
  // A refusal inside the finished report is still an error.
  if (r.Refusal) throw RunError(*r.Refusal);
  // With --json -, standard output must hold only the JSON, so the figure lines are left out.
  if (!jsonOut) {
    for (const report::Figure& f : r.Figures) io.Out << FigureLine(f) << '\n';
  }
  for (const report::Warning& w : r.Warnings) io.Err << "warning: " << w.Text << '\n';
  TellTrouble(io.Err, before, TroubleSoFar(session));
  // Figures and warnings are already out before any file is written.
  WriteReportFiles(r, ContextOf(session), options);

  // An empty list means every figure is within its limits, giving ExitSuccess.
  const std::vector<std::string> outside = report::OutsideLimits(r, limits);
  for (const std::string& o : outside) io.Err << "outside limits: " << o << '\n';
  return outside.empty() ? ExitSuccess : ExitOutsideLimits;
}

}  // namespace

// The --json setter keeps "-" as typed instead of passing it through PathValue, so RunReport can
// compare it with StandardOutputPath.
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
             [](CliOptions& o, auto& n, auto& v) { o.LimitsPath = PathValue(n, v); }}}}),
      .Notes =
          "\n"
          "A limits name is a figure's key (thd_db_left) or its name for both channels\n"
          "(thd_db). Exit status 3: a figure lies outside its limits or is missing.\n",
      .Run = RunReport,
  };
}

}  // namespace brevanto
