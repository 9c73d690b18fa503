/*
 * Runs the averaging from the command line. It checks the export paths, sets the generator under
 * the engine lock and starts measuring on the chosen devices. It then drives a SpectrumAveraging
 * through the session's run for the given seconds, with Refresh as the run's callback. After
 * stopping, it prints the count as JSON or text and only then writes the CSV and bitmap.
 */
#include <nlohmann/json.hpp>

#include "cli/CommandSession.h"
#include "cli/Commands.h"
#include "cli/ExportFiles.h"
#include "files/TestStamp.h"
#include "measure/averaging/SpectrumAveraging.h"

namespace brevanto {

namespace {

int RunAverage(const CliOptions& options, CliIo& io) {
  // The paths are checked first, before any device is opened or anything plays.
  CheckExportPaths(options.CsvPath, options.BmpPath);
  CommandSession& session = io.Session(options.Fast);
  Engine& engine = session.GetEngine();
  const FormatSettings format = LoadFormatSettings();
  {
    auto lock = engine.Lock();
    SetGenerator(engine.State(), options);
  }
  session.StartMeasuring(options.PlaybackDevice(), options.RecordingDevice(), options.VolumePercent);

  // The stop below calls RenewStamp, so the stamp is renewed before any export is written.
  SharedStamp stamp{MakeTestStamp};
  SpectrumAveraging averaging(session.Bench(), stamp, format);
  averaging.Show();
  // Averaging is off here, so this call starts it, and the second ToggleStart after the run stops
  // it. The pair only works if nothing else toggles averaging in between.
  averaging.ToggleStart();
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "average");
    // Seconds become milliseconds, so 5 s gives 5000 ms and 0.1 s gives 100 ms. The bar is drawn
    // only on a terminal and not in fast mode. Its scope closes before the result is printed.
    session.Run(static_cast<int64_t>(options.Seconds * 1000), {[&averaging] { averaging.Refresh(); }, {}}, {}, &bar);
  }
  averaging.ToggleStart();
  // This last Refresh comes after the stop, so the printed count covers every spectrum that was
  // averaged.
  averaging.Refresh();

  // Before the files, so a file that can not be written costs not the result.
  const auto path = [](const std::string& p) { return p.empty() ? nlohmann::json() : nlohmann::json(p); };
  // std::stoll reads the count back from its text. An empty path prints as JSON null instead of an
  // empty string.
  io.PrintResult({{"count", std::stoll(averaging.CountText())},
                  {"seconds", options.Seconds},
                  {"csv", path(options.CsvPath)},
                  {"bmp", path(options.BmpPath)}},
                 "count " + averaging.CountText() + "\n");
  WriteExports(averaging, options.CsvPath, options.BmpPath);
  return 0;
}

// Under one 100 ms block nothing would be averaged, and a table of nothing
// would pass for a measurement.
CommandOption AverageSecondsOption() {
  CommandOption seconds = SecondsOption(5, "  --seconds S     how long to average, at least 0.1 (default 5)\n");
  seconds.Set = [](CliOptions& o, auto& n, auto& v) {
    o.Seconds = SecondsValue(n, v);
    // The bound is inclusive: 0.1 passes and 0.09 is refused through WrongValue.
    if (o.Seconds < 0.1) WrongValue(n, v, "at least 0.1 s (one 100 ms block) is needed to average anything");
  };
  return seconds;
}

}  // namespace

Command AveragingCommand() {
  return {
      .Name = "average",
      .Summary = "averaged spectrum of the generator and the recording device",
      .Help =
          "Usage: brevanto average [OPTIONS]\n"
          "\n"
          "Averages the spectra of the generator and of the recording device for S\n"
          "seconds while the generator plays on the playback device. Prints\n"
          "'count N', the number of spectra averaged.\n"
          "\n",
      .Options = OptionList(
          {DeviceOptions(),
           {VolumeOption(), AverageSecondsOption()},
           GeneratorOptions(),
           {CsvOption("  --csv FILE      write the averaged spectra as CSV, as the averaging window saves them\n"
                      "                  (- for standard output)\n"),
            BmpOption("  --bmp FILE      write the averaged spectrum plot as a Windows bitmap\n"), JsonOption()}}),
      .Notes =
          "\n"
          "Noise is played at the playback device's volume as it is set.\n",
      .Run = RunAverage,
  };
}

}  // namespace brevanto
