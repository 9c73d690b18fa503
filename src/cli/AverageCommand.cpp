/*
 * Runs the average command. It checks the export paths before any device opens, sets the generator
 * under the engine lock, and opens and settles both devices. It then starts the averaging,
 * refreshes it on each 100 ms timer step for the asked seconds, stops it, prints the count and
 * writes the chosen exports.
 */
#include "cli/CliBench.h"
#include "cli/CliPrompter.h"
#include "cli/Commands.h"
#include "cli/TestExports.h"
#include "files/TestStamp.h"
#include "measure/SpectrumAveraging.h"

namespace brevanto {

int RunAverage(const CliOptions& options, CliIo& io) {
  CheckExportPaths(options.CsvPath, options.BmpPath);
  CliPrompter prompter(io.Err);
  CliBench bench(options.Fast, prompter);
  Engine& engine = bench.GetEngine();
  const FormatSettings format = LoadFormatSettings();
  {
    auto lock = engine.Lock();
    SetGenerator(engine.State(), options);
  }
  bench.StartMeasuring(options.Playback, options.Recording);

  SpectrumAveraging averaging(engine, MakeTestStamp, format);
  averaging.Show();
  averaging.ToggleStart();
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "average");
    bench.Run(static_cast<int64_t>(options.Seconds * 1000), {[&averaging] { averaging.Refresh(); }, {}}, {}, &bar);
  }
  // The second toggle stops the averaging; the refresh after it updates the result before the
  // count and exports are read.
  averaging.ToggleStart();
  averaging.Refresh();

  io.Out << "count " << averaging.CountText() << '\n';
  WriteEach({{options.BmpPath, [&] { SavePlotBitmap(options.BmpPath, averaging); }},
             {options.CsvPath, [&] { averaging.SaveCsv(options.CsvPath); }}});
  return 0;
}

}  // namespace brevanto
