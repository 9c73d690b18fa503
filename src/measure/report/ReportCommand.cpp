#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/CliErrors.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"
#include "cli/ExportFiles.h"
#include "cli/StoreOptions.h"
#include "files/OutputFile.h"
#include "measure/report/FormatReportRun.h"
#include "measure/report/ReportRun.h"
#include "report/ReportFiles.h"
#include "report/ReportLimits.h"
#include "store/StationModel.h"

namespace brevanto {

namespace {

// The stimulus and the longest latency take 18.3 s; the limit only guards
// against a run that never ends.
constexpr int64_t ReportLimitMs = 60000;

// One "name value unit" line per figure; "name not measured: why" for one
// that is no measurement.
std::string FigureLines(const report::Report& r) {
  std::string lines;
  for (const report::Figure& f : r.Figures) {
    lines += f.Key() + " " + f.ValueText() + (f.Unit.empty() || !f.Invalid.empty() ? "" : " " + f.Unit) + "\n";
  }
  const auto stream = [&lines](const char* name, const std::optional<report::StreamFigures>& s) {
    if (!s) return;
    lines += std::string(name) + "_buffer_frames " + std::to_string(s->BufferFrames) + "\n";
    lines += std::string(name) + "_period_frames " + std::to_string(s->PeriodFrames) + "\n";
    lines += std::string(name) + "_wait_ms " + report::FigureNumber(s->WaitMs, 4) + " ms\n";
  };
  stream("playback", r.PlaybackStream);
  stream("recording", r.RecordingStream);
  return lines;
}

// Only the page's plots need Qt, which starts for them alone.
void SaveFiles(const report::Report& r, const report::ReportContext& context, const report::ReportPaths& paths) {
  std::optional<PlotText> text;
  if (!paths.Html.empty()) text.emplace();
  report::SaveReportFiles(r, context, paths);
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

// --json took the JSON file's path until it became the flag every command
// has; that form works for a while yet, with a note saying what replaces it.
CommandOption ReportJsonOption() {
  CommandOption json = JsonOption();
  json.SetOldValue = [](CliOptions& o, auto& n, auto& v) {
    if (v == StandardOutputPath) {
      o.JsonPath = v;
      o.Notes.push_back("--json - is deprecated; use --json, which prints the report as one JSON object on one line");
    } else {
      o.JsonPath = PathValue(n, v);
      o.Notes.push_back("--json FILE is deprecated; use --json-file FILE");
    }
  };
  return json;
}

CommandOption JsonFileOption() {
  return {"--json-file",
          "  --json-file FILE\n"
          "                  write the report as JSON (indented, as --json FILE did)\n",
          true, [](CliOptions& o, auto& n, auto& v) {
            if (v == StandardOutputPath) WrongValue(n, v, "for standard output, give --json");
            o.JsonPath = PathValue(n, v);
          }};
}

CommandOption FullScaleOption() {
  return {"--full-scale",
          "  --full-scale V  RMS volts of a full-scale (0 dBFS) sine at the input: adds the\n"
          "                  levels and noise in dBu and dBV\n",
          true, [](CliOptions& o, auto& n, auto& v) {
            const double volts = NumberValue(n, v);
            if (!report::IsFullScaleVolts(volts))
              WrongValue(n, v, std::string("must be ") + report::FullScaleVoltsRange);
            o.FullScaleVolts = volts;
          }};
}

void CheckReportOptions(const CliOptions& o) {
  BufferingOf(o);
  if (o.Json && o.JsonPath == StandardOutputPath) {
    throw UsageError("--json and --json - both print the report on standard output; give --json alone");
  }
  if (o.CsvPath == StandardOutputPath && (o.Json || o.JsonPath == StandardOutputPath)) {
    throw UsageError("--csv - and --json both print on standard output; give one of them a file");
  }
}

// The calibration file as the report names it: its name, without the
// folders it was found in.
std::string CalibrationName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// What a run of the report came to, and how often its devices ran dry or
// over meanwhile.
struct RunOutcome {
  report::Report Result;
  report::ReportContext Context;
  DeviceTrouble Before, After;
};

// The report on the tick's 16-bit 44.1 kHz stereo streams, as the window
// runs it.
RunOutcome RunOnTick(const CliOptions& options, CliIo& io, CommandSession& session,
                     const report::InputCalibration& input) {
  session.RequestBuffering(BufferingOf(options));
  {
    // Only the stimulus is played, after silence.
    auto lock = session.GetEngine().Lock();
    SilenceGenerator(session.GetEngine().State());
  }
  session.StartMeasuring(options.PlaybackDevice(), options.RecordingDevice(), options.VolumePercent);

  const DeviceTrouble before = TroubleSoFar(session);
  ReportRun run(session.Bench());
  run.SetInputCalibration(input, CalibrationName(options.CalibrationPath));
  if (const auto refused = run.Start()) throw RunError(*refused);
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "report");
    const bool finished = session.Run(
        ReportLimitMs, {[&run] { run.Step(); }, {}}, [&run] { return !run.Running(); }, &bar,
        [&run] { return run.Progress(); });
    if (!finished) throw RunError("the report did not finish in time");
  }
  return {*run.Result(), run.Context(), before, TroubleSoFar(session)};
}

// The report at the rate, format and channel pairs the options chose, on
// streams of its own: the tick stays idle and opens no device.
RunOutcome RunAtFormat(const CliOptions& options, CliIo& io, CommandSession& session,
                       const report::InputCalibration& input) {
  const CommandSession::FoundDevice playback = session.FindPlayback(options.PlaybackDevice());
  const CommandSession::FoundDevice recording = session.FindRecording(options.RecordingDevice());
  ReportFormatChoice choice;
  choice.Rate = options.Rate.value_or(report::ReportRate);
  choice.Format = options.Format.value_or(SampleFormat::S16);
  choice.OutPair = options.OutChannels.value_or(ChannelPair{0, 1});
  choice.InPair = options.InChannels.value_or(ChannelPair{0, 1});
  Workbench& workbench = session.GetWorkbench();
  FormatReportRun run(workbench.Layer(), workbench.GetClock());
  run.SetInputCalibration(input);
  const OpenStatus opened = run.Start(playback.Index, recording.Index, choice, options.VolumePercent / 100,
                                      BufferingOf(options).value_or(BufferRequest{}));
  CheckOwnStreamsOpened(opened,
                        "report at " + ReportFormatOf(choice).Text() + ", output channels " + PairText(choice.OutPair) +
                            ", input channels " + PairText(choice.InPair),
                        playback.Label + " and " + recording.Label);
  // Nothing on our side converts; a sound server or plugin may still do so
  // behind the format it took, which the report's band check then names.
  for (const auto& [kind, d] : {std::pair{"playback", &playback}, std::pair{"recording", &recording}}) {
    if (d->Converts) {
      io.Err << "note: " << kind << " device " << d->Label
             << " is a sound server's or plugin's device, which may resample or convert behind the format it "
                "takes; a card's hw device does not\n";
    }
  }
  report::ReportContext context;
  context.PlaybackDevice = playback.Name;
  context.RecordingDevice = recording.Name;
  context.CalibrationFile = input.Chain ? CalibrationName(options.CalibrationPath) : "";
  context.FullScaleVolts = input.FullScaleVolts;
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "report");
    // Stepped after each 100 ms the session lets pass, with no tick running.
    const bool finished = session.Run(
        ReportLimitMs, {},
        [&run] {
          run.Step();
          return !run.Running();
        },
        &bar, [&run] { return run.Progress(); });
    if (!finished) throw RunError("the report did not finish in time");
  }
  context.Date = report::ReportDate();
  return {*run.Result(), context, {}, {run.Underruns(), run.Overruns()}};
}

int RunReport(const CliOptions& options, CliIo& io) {
  const std::optional<store::LimitsFile> limits = ReadLimitsOption(options);
  const report::InputCalibration input{ReadCalibrationOption(options), options.FullScaleVolts};
  const std::optional<store::StoreTarget> storeTarget = StoreTargetOf(options, io);
  // The older "--json -": the JSON file's text on standard output, in place
  // of the figure lines, as it was. "--csv -" likewise puts the curves there.
  const bool fileJsonOut = options.JsonPath == StandardOutputPath;
  const bool csvOut = options.CsvPath == StandardOutputPath;
  const report::ReportPaths paths{options.HtmlPath, fileJsonOut ? "" : options.JsonPath, options.CsvPath};
  if (!paths.Html.empty()) CheckOutputPath("--html", paths.Html);
  if (!paths.Json.empty()) CheckOutputPath("--json-file", paths.Json);
  if (!paths.Csv.empty()) CheckOutputPath("--csv", paths.Csv);
  CommandSession& session = io.Session(options.Fast);
  const RunOutcome outcome =
      options.AtChosenFormat() ? RunAtFormat(options, io, session, input) : RunOnTick(options, io, session, input);
  const report::Report& r = outcome.Result;
  report::ReportContext context = outcome.Context;
  context.Trace = TraceOf(options);
  context.VolumePercent = options.VolumePercent;
  const std::vector<std::string> outside = limits ? store::OutsideLimits(r, *limits) : std::vector<std::string>{};
  const int status = store::ReportExitStatus(r, outside);
  // Kept first, so that a file that can not be written costs not the run;
  // a unit that gave nothing back is a result too.
  const bool kept = !storeTarget || StoreRun(*storeTarget, store::ReportRun(r, context, limits, status), io);
  if (r.Refusal) {
    // A refusal is the run's record too: a script reading the JSON or the
    // files learns why there are no figures. A file that fails must not hide
    // the reason.
    try {
      if (fileJsonOut) {
        io.Out << report::ReportJson(r, context);
      } else if (io.Json) {
        io.PrintOrderedResult(report::ReportJsonObject(r, context), "");
      }
      SaveFiles(r, context, paths);
    } catch (const std::exception& e) {
      io.Err << "brevanto report: " << e.what() << '\n';
    }
    throw RunError(*r.Refusal);
  }
  if (fileJsonOut) {
    io.Out << report::ReportJson(r, context);
  } else if (!csvOut) {
    io.PrintOrderedResult(report::ReportJsonObject(r, context), TraceLines(options, context.Trace) + FigureLines(r));
  }
  for (const report::Warning& w : r.Warnings) io.Err << "warning: " << w.Text << '\n';
  TellTrouble(io.Err, outcome.Before, outcome.After);
  SaveFiles(r, context, paths);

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
          "for each channel. Prints one 'name value unit' line per figure (with --json\n"
          "the report as one JSON object); warnings go to standard error. Refuses\n"
          "(exit 1) when nothing comes back.\n"
          "\n",
      .Options =
          OptionList({DeviceOptions(),
                      {VolumeOption(),
                       {"--html", "  --html FILE     write the report as one HTML page\n", true,
                        [](CliOptions& o, auto& n, auto& v) { o.HtmlPath = PathValue(n, v); }},
                       ReportJsonOption(),
                       JsonFileOption(),
                       CsvOption("  --csv FILE      write every curve as CSV: curve,channel,x,value (- for\n"
                                 "                  standard output, in place of the figure lines)\n"),
                       {"--limits",
                        "  --limits FILE   'name min max' and 'curve NAME FMIN FMAX MIN MAX' lines;\n"
                        "                  exit 3 when a figure or a curve is outside\n",
                        true, [](CliOptions& o, auto& n, auto& v) { o.LimitsPath = PathValue(n, v); }},
                       CalibrationOption(),
                       FullScaleOption()},
                      BufferingOptions(),
                      FormatOptions(true),
                      TraceOptions(),
                      {StoreOption("  --store [URL]   keep the run: postgresql://USER@HOST:PORT/DB or an SQLite\n"
                                   "                  file (default: BREVANTO_STORE, else the local store)\n")}}),
      .Notes =
          "\n"
          "A limits name is a figure's key (thd_db_left) or its name for both channels\n"
          "(thd_db). A mask 'curve response 40 15000 -1 1' holds the response (both\n"
          "channels; response_left for one) from 40 Hz to 15 kHz within -1..1 dB.\n"
          "Exit status 3: a figure or a curve lies outside its limits or is missing.\n"
          "The calibration file's dB are the measuring input's own deviation, taken out\n"
          "of 'response' (the curve as measured is 'response_raw'); its sensitivity\n"
          "line moves the dBu and dBV figures.\n"
          "--rate, --format, --out-channels and --in-channels measure on streams opened\n"
          "at exactly that rate, sample format and channel pair (the stimulus dithered\n"
          "at its bits); a device that does not take them is named with what it takes\n"
          "(exit 2), never converted. Without them the report runs at 44100 Hz s16.\n"
          "--json FILE and --json - still work for now, with a note: use --json-file\n"
          "FILE and --json instead.\n"
          "With --store, a run the server can not take is kept in the local store and\n"
          "sent later (brevanto history --sync); the exit status stays the report's.\n",
      .CheckOptions = CheckReportOptions,
      .Run = RunReport,
  };
}

}  // namespace brevanto
