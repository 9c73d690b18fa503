#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
constexpr int ExitOutsideLimits = 3;

// A limits file is a few lines; anything longer is not one (or never ends).
constexpr size_t LimitsSizeCap = 1 << 20;

// The text of the limits file, read no further than the cap. A folder, a
// missing or unreadable file is refused with the system's reason: a QA gate
// without its limits would pass everything. A pipe (a process substitution)
// is read like a file.
std::string LimitsText(const std::string& path) {
  const auto refuse = [&path](const std::string& why) { throw UsageError("--limits '" + path + "': " + why); };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) refuse(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    refuse("it is a folder, not a file");
  }
  std::string text(LimitsSizeCap + 1, '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      refuse(std::strerror(err));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got > LimitsSizeCap) refuse("longer than 1 MB; a limits file holds a few 'name min max' lines");
  text.resize(got);
  return text;
}

std::vector<report::Limit> ReadLimits(const std::string& path) {
  if (path.empty()) return {};
  const std::string text = LimitsText(path);
  try {
    return report::ParseLimits(text);
  } catch (const std::invalid_argument& e) {
    throw UsageError("--limits '" + path + "': " + e.what());
  }
}

std::string FigureLine(const report::Figure& f) {
  char value[32];
  std::snprintf(value, sizeof value, "%.6g", f.Value);
  return f.Key() + " " + value + (f.Unit.empty() ? "" : " " + f.Unit);
}

report::ReportContext ContextOf(CommandSession& session) {
  Engine& engine = session.GetEngine();
  auto lock = engine.Lock();
  const SignalState& s = engine.State();
  return {s.PlaybackDeviceName, s.RecDeviceName[ReportRun::Slot], report::ReportDate()};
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
  const std::vector<report::Limit> limits = ReadLimits(options.LimitsPath);
  if (!options.HtmlPath.empty()) CheckOutputPath("--html", options.HtmlPath);
  // --json -: the report's JSON on standard output, in place of its lines.
  const bool jsonOut = options.JsonPath == StandardOutputPath;
  if (!options.JsonPath.empty()) CheckOutputPath("--json", options.JsonPath);
  CommandSession& session = io.Session(options.Fast);
  {
    // Only the stimulus is played, after silence.
    auto lock = session.GetEngine().Lock();
    SilenceGenerator(session.GetEngine().State());
  }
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
  if (r.Refusal) {
    // A refusal is the run's record too: a script reading the files learns
    // why there are no figures. A file that fails must not hide the reason.
    try {
      WriteReportFiles(r, ContextOf(session), options);
    } catch (const std::exception& e) {
      io.Err << "brevanto report: " << e.what() << '\n';
    }
    throw RunError(*r.Refusal);
  }
  if (!jsonOut) {
    io.Out << io.SimulationLines();
    for (const report::Figure& f : r.Figures) io.Out << FigureLine(f) << '\n';
  }
  for (const report::Warning& w : r.Warnings) io.Err << "warning: " << w.Text << '\n';
  TellTrouble(io.Err, before, TroubleSoFar(session));
  WriteReportFiles(r, ContextOf(session), options);

  const std::vector<std::string> outside = report::OutsideLimits(r, limits);
  for (const std::string& o : outside) io.Err << "outside limits: " << o << '\n';
  return outside.empty() ? ExitSuccess : ExitOutsideLimits;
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
             [](CliOptions& o, auto& n, auto& v) { o.LimitsPath = PathValue(n, v); }}}}),
      .Notes =
          "\n"
          "A limits name is a figure's key (thd_db_left) or its name for both channels\n"
          "(thd_db). Exit status 3: a figure lies outside its limits or is missing.\n",
      .Run = RunReport,
  };
}

}  // namespace brevanto
