#include <nlohmann/json.hpp>
#include <optional>

#include "cli/CliErrors.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"
#include "cli/ExportFiles.h"
#include "engine/Measurements.h"
#include "files/TestStamp.h"
#include "measure/SineSweep.h"
#include "measure/SweepGrid.h"
#include "measure/SweepResults.h"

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

nlohmann::json SweepJson(const SweepResults& sweep, const SweepCheck& check) {
  return {{"points", sweep.Points},
          {"playback", sweep.PlaybackDeviceName},
          {"recording", sweep.RecordingDeviceName},
          {"left", ChannelPoints(sweep.Points, sweep.FreqL, sweep.LevelL)},
          {"right", ChannelPoints(sweep.Points, sweep.FreqR, sweep.LevelR)},
          {"check", CheckJson(check)}};
}

// The points so far on standard output, then into the files, so a file
// that can not be written costs not the result.
void KeepPoints(SineSweep& sweep, const SweepCheck& check, const CliOptions& options, CliIo& io) {
  const SweepResults results = sweep.Results();
  io.PrintResult(SweepJson(results, check), "points " + std::to_string(results.Points) + "\n");
  WriteExports(sweep, options.CsvPath, options.BmpPath);
}

int RunSweep(const CliOptions& options, CliIo& io) {
  std::optional<report::CalibrationFile> calibration = ReadCalibrationOption(options);
  CheckExportPaths(options.CsvPath, options.BmpPath);
  CommandSession& session = io.Session(options.Fast);
  Engine& engine = session.GetEngine();
  const FormatSettings format = LoadFormatSettings();
  session.StartMeasuring(options.PlaybackDevice(), options.RecordingDevice(), options.VolumePercent);

  SineSweep sweep(engine, session.GetWorkbench().GetPrompter(), MakeTestStamp, format);
  sweep.SetCalibration(std::move(calibration));
  {
    // As the menu item opens the measurement: the generator to sine, buttons untouched.
    auto lock = engine.Lock();
    SetGeneratorMode(engine.State(), GeneratorMode::Sine);
  }
  sweep.Show();
  sweep.ToggleStart();
  const auto points = [&engine] {
    auto lock = engine.Lock();
    return engine.State().SweepPoints;
  };
  bool finished = false;
  try {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "sweep");
    finished = session.Run(
        SweepLimitMs, {{}, [&sweep] { sweep.StatusTick(); }}, [&sweep] { return !sweep.Running(); }, &bar,
        [&points] { return static_cast<double>(points()) / SweepGridPoints; });
  } catch (const Interrupted&) {
    // As the window's Stop: the points so far stay and are saved. A failed
    // file is told here, so that the interruption still decides the status.
    if (sweep.Running()) sweep.ToggleStart();
    try {
      KeepPoints(sweep, sweep.Check(), options, io);
    } catch (const std::exception& e) {
      io.Err << "brevanto sweep: " << e.what() << '\n';
    }
    throw;
  }
  if (sweep.Running()) sweep.ToggleStart();

  const SweepCheck check = sweep.Check();
  KeepPoints(sweep, check, options, io);
  if (!finished) throw RunError("the sweep did not finish in time");
  if (!check.Ok()) throw RunError(Joined(check.Problems()));
  return 0;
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
          "latency, and takes each level from a block recorded after its tone arrived\n"
          "that holds that tone alone, so a slow loop makes a slower sweep. Prints\n"
          "'points N', the number of points measured (--json: each point of both\n"
          "channels as well). Points at the -120 dB floor while the rest hears\n"
          "signal, a sweep that hears no signal, and points that could not be\n"
          "measured on such a block are named on standard error, with exit status 1.\n"
          "Ctrl-C stops the sweep and writes the points so far (exit status 130).\n"
          "\n",
      .Options = OptionList({DeviceOptions(),
                             {VolumeOption(),
                              CsvOption("  --csv FILE      write the sweep as CSV, as the sweep window saves it\n"
                                        "                  (- for standard output)\n"),
                              BmpOption("  --bmp FILE      write the sweep plot as a Windows bitmap\n"), JsonOption(),
                              CalibrationOption()}}),
      .Run = RunSweep,
  };
}

}  // namespace brevanto
