#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>

#include "cli/CliErrors.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"
#include "cli/ExportFiles.h"
#include "cli/StoreOptions.h"
#include "engine/Measurements.h"
#include "files/TestStamp.h"
#include "measure/sweep/SineSweep.h"
#include "measure/sweep/SweepGrid.h"
#include "measure/sweep/SweepResults.h"

namespace brevanto {

namespace {

// Each point waits at most PointWaitTicks status ticks for a block heard
// after its tone, and the marker as long; the limit only guards against a
// sweep that never ends.
constexpr int64_t SweepLimitMs =
    (SweepGridPoints * (SineSweep::PointWaitTicks + 1) + SineSweep::MarkerWaitTicks + 10) * 500;

std::string Joined(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& s : sentences) text += (text.empty() ? "" : "; ") + s;
  return text;
}

// Each stored point of one channel: frequency, amplitude in sample units
// and level in dB, as the CSV gives them for the left channel.
nlohmann::json ChannelPoints(int points, const std::array<float, SweepCapacity>& freq,
                             const std::array<float, SweepCapacity>& level) {
  nlohmann::json channel = nlohmann::json::array();
  for (int i = 0; i < points; ++i) {
    channel.push_back(
        {{"hz", JsonNumber(freq[i])}, {"amplitude", JsonNumber(level[i])}, {"db", JsonNumber(LevelDb(level[i]))}});
  }
  return channel;
}

nlohmann::json CheckJson(const SweepCheck& check) {
  return {
      {"ok", check.Ok()}, {"no_signal", check.NoSignal}, {"floor_hz", check.FloorHz}, {"unheard_hz", check.UnheardHz}};
}

nlohmann::json TextOrNull(const std::string& text) { return text.empty() ? nlohmann::json() : nlohmann::json(text); }

nlohmann::json SweepJson(const SweepResults& sweep, const SweepCheck& check, const report::Traceability& trace) {
  return {{"points", sweep.Points},
          {"playback", sweep.PlaybackDeviceName},
          {"recording", sweep.RecordingDeviceName},
          {"serial", TextOrNull(trace.Serial)},
          {"operator", TextOrNull(trace.Operator)},
          {"lot", TextOrNull(trace.Lot)},
          {"station", TextOrNull(trace.Station)},
          {"left", ChannelPoints(sweep.Points, sweep.FreqL, sweep.LevelL)},
          {"right", ChannelPoints(sweep.Points, sweep.FreqR, sweep.LevelR)},
          {"check", CheckJson(check)}};
}

// The sweep as the store keeps it: the counts as figures, each channel's
// level in dB as a curve, the check's findings as warnings.
store::RunRecord SweepRun(const SweepResults& sweep, const SweepCheck& check, const report::Traceability& trace,
                          int status) {
  const report::ReportContext context{.PlaybackDevice = sweep.PlaybackDeviceName,
                                      .RecordingDevice = sweep.RecordingDeviceName,
                                      .Date = {},
                                      .Trace = trace};
  store::RunRecord run = store::NewRun("sweep", context, status);
  run.Figures = {{"points", sweep.Points, "", "", std::nullopt},
                 {"floor_points", static_cast<double>(check.FloorHz.size()), "", "", std::nullopt},
                 {"unheard_points", static_cast<double>(check.UnheardHz.size()), "", "", std::nullopt}};
  for (const auto& [channel, freq, level] :
       {std::tuple{"left", &sweep.FreqL, &sweep.LevelL}, std::tuple{"right", &sweep.FreqR, &sweep.LevelR}}) {
    store::StoredCurve curve{"level", channel, "dB", {}};
    for (int i = 0; i < sweep.Points; ++i) curve.Points.push_back({(*freq)[i], LevelDb((*level)[i])});
    run.Curves.push_back(std::move(curve));
  }
  for (const std::string& problem : check.Problems()) run.Warnings.push_back(problem);
  return run;
}

// The points so far on standard output, then into the files, so a file
// that can not be written costs not the result.
void KeepPoints(SineSweep& sweep, const SweepCheck& check, const CliOptions& options, CliIo& io) {
  // The levels the calibration file has corrected, as the sweep window shows them.
  const SweepResults results = sweep.Results();
  const report::Traceability trace = TraceOf(options);
  io.PrintResult(SweepJson(results, check, trace),
                 TraceLines(options, trace) + "points " + std::to_string(results.Points) + "\n");
  WriteExports(sweep, options.CsvPath, options.BmpPath);
}

// A stopped sweep leaves the generator on its idle frequencies (or, at the
// end, on a constant level); the devices play on while the files are
// written, so they play silence.
void Silence(Engine& engine) {
  auto lock = engine.Lock();
  SilenceGenerator(engine.State());
}

int RunSweep(const CliOptions& options, CliIo& io) {
  std::optional<report::CalibrationFile> calibration = ReadCalibrationOption(options);
  CheckExportPaths(options.CsvPath, options.BmpPath);
  const std::optional<store::StoreTarget> storeTarget = StoreTargetOf(options, io);
  CommandSession& session = io.Session(options.Fast);
  Engine& engine = session.GetEngine();
  const FormatSettings format = LoadFormatSettings();
  {
    // Silence while the loop settles: the sweep's own signal starts with
    // its marker. Silence is the generator's sine at 0 Hz, as the menu item
    // opening the measurement sets it to sine.
    auto lock = engine.Lock();
    SilenceGenerator(engine.State());
  }
  // The sweep pairs its tones with the blocks that hold them by counting
  // blocks from the loop's marker, never by the devices' times, so its
  // streams take a sound server's long periods.
  session.RequestBuffering(BufferRequest{.Timed = false});
  session.StartMeasuring(options.PlaybackDevice(), options.RecordingDevice(), options.VolumePercent);

  SharedStamp stamp{MakeTestStamp};
  SineSweep sweep(session.Bench(), session.GetWorkbench().GetPrompter(), stamp, format);
  sweep.SetCalibration(std::move(calibration));
  sweep.Show();
  sweep.ToggleStart();
  const auto points = [&sweep] { return sweep.Data().SweepPoints; };
  bool finished = false;
  try {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "sweep");
    finished = session.Run(
        SweepLimitMs, {[&sweep] { sweep.RefreshTick(); }, [&sweep] { sweep.StatusTick(); }},
        [&sweep] { return !sweep.Running(); }, &bar,
        [&points] { return static_cast<double>(points()) / SweepGridPoints; });
  } catch (const Interrupted&) {
    // As the window's Stop: the points so far stay and are saved. A failed
    // file is told here, so that the interruption still decides the status.
    if (sweep.Running()) sweep.ToggleStart();
    Silence(engine);
    try {
      KeepPoints(sweep, sweep.Check(), options, io);
    } catch (const std::exception& e) {
      io.Err << "brevanto sweep: " << e.what() << '\n';
    }
    throw;
  }
  if (sweep.Running()) sweep.ToggleStart();
  Silence(engine);

  const SweepCheck check = sweep.Check();
  // Kept first, so that a file that can not be written costs not the run.
  bool kept = true;
  if (storeTarget) {
    const int status = finished && check.Ok() ? ExitSuccess : ExitFailure;
    kept = StoreRun(*storeTarget, SweepRun(sweep.Results(), check, TraceOf(options), status), io);
  }
  KeepPoints(sweep, check, options, io);
  if (!finished) throw RunError("the sweep did not finish in time");
  if (!check.Ok()) throw RunError(Joined(check.Problems()));
  // A run that could be kept nowhere was told as it failed.
  return kept ? ExitSuccess : ExitFailure;
}

}  // namespace

Command SweepCommand() {
  return {
      .Name = "sweep",
      .Summary = "sine sweep frequency response, playback to recording device",
      .Help =
          "Usage: brevanto sweep [OPTIONS]\n"
          "\n"
          "Plays a sine stepping from 10 Hz to 20 kHz (280 steps of 500 ms, about\n"
          "140 s) on the playback device and measures the level the recording device\n"
          "hears at each step. It first sends a click through the loop to learn its\n"
          "latency, and takes each level from a block recorded within its tone that\n"
          "holds that tone alone; on a loop slower than a step the tones go on while\n"
          "earlier ones are on their way, so the loop's latency is added once. Prints\n"
          "'points N', the number of points measured (--json: each point of both\n"
          "channels as well). Points at the -120 dB floor while the rest hears\n"
          "signal, a sweep that hears no signal, and points that could not be\n"
          "measured on such a block are named on standard error, with exit status 1.\n"
          "Ctrl-C stops the sweep and writes the points so far (exit status 130).\n"
          "\n",
      .Options =
          OptionList({DeviceOptions(),
                      {VolumeOption(),
                       CsvOption("  --csv FILE      write the sweep as CSV, as the sweep window saves it\n"
                                 "                  (- for standard output)\n"),
                       BmpOption("  --bmp FILE      write the sweep plot as a Windows bitmap\n"), JsonOption(),
                       CalibrationOption()},
                      TraceOptions(),
                      {StoreOption("  --store [URL]   keep the run: postgresql://USER@HOST:PORT/DB or an SQLite\n"
                                   "                  file (default: BREVANTO_STORE, else the local store)\n")}}),
      .Run = RunSweep,
  };
}

}  // namespace brevanto
