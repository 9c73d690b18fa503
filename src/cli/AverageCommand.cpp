#include "cli/CliPrompter.h"
#include "cli/CommandSession.h"
#include "cli/Commands.h"
#include "cli/TestExports.h"
#include "files/TestStamp.h"
#include "measure/SpectrumAveraging.h"

namespace brevanto {

int RunAverage(const CliOptions& options, CliIo& io) {
  CheckExportPaths(options.CsvPath, options.BmpPath);
  CliPrompter prompter(io.Err);
  CommandSession session(options.Fast, prompter);
  Engine& engine = session.GetEngine();
  const FormatSettings format = LoadFormatSettings();
  {
    auto lock = engine.Lock();
    SetGenerator(engine.State(), options);
  }
  session.StartMeasuring(options.Playback, options.Recording);

  SpectrumAveraging averaging(engine, MakeTestStamp);
  averaging.Show();
  averaging.ToggleStart();
  {
    ProgressBar bar(io.Err, !options.Fast && io.ErrIsTerminal, "average");
    session.Run(static_cast<int64_t>(options.Seconds * 1000), {[&averaging] { averaging.Refresh(); }, {}}, {}, &bar);
  }
  averaging.ToggleStart();
  averaging.Refresh();

  io.Out << "count " << averaging.CountText() << '\n';
  WriteEach({{options.BmpPath, [&] { SaveAverageBitmap(engine, options.BmpPath); }},
             {options.CsvPath, [&] { SaveAverageCsv(engine, options.CsvPath, format); }}});
  return 0;
}

}  // namespace brevanto
