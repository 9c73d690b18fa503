/*
 * Implements the compare command: it reads the two saved reports named by its operands, prints
 * their differences as text or JSON, optionally writes an HTML page of both, and checks the
 * differences against a limits file. Before the run, CheckOptions demands exactly two operands.
 * The run reads the limits and both reports and checks the HTML path before anything is printed.
 * The exit status is 3 when any difference falls outside a limit, and success otherwise.
 */
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/CliErrors.h"
#include "cli/Commands.h"
#include "cli/ExportFiles.h"
#include "files/OutputFile.h"
#include "report/CompareHtml.h"
#include "report/ReportCompare.h"
#include "report/ReportLimits.h"

namespace brevanto {

namespace {

// This is kept apart from the usage status 2 that the help gives for a bad file, so a script can
// tell a failed limit from a bad call.
constexpr int ExitOutsideLimits = 3;

void CheckCompareOptions(const CliOptions& o) {
  if (o.Operands.size() != 2) {
    throw UsageError("give the two reports to compare: brevanto compare A.json B.json");
  }
}

// A saved report, or a usage error naming the file and what is wrong in it.
report::SavedReport Read(const std::string& which, const std::string& typed) {
  // The message names the file as A or B with the text the user typed, e.g. "B 'x.json': "
  // followed by what the reader found wrong.
  const std::string path = PathValue(which, typed);
  try {
    return report::ReadSavedReport(path);
  } catch (const std::invalid_argument& e) {
    throw UsageError(which + " '" + typed + "': " + e.what());
  }
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

int RunCompare(const CliOptions& options, CliIo& io) {
  const std::optional<store::LimitsFile> limits = ReadLimitsOption(options);
  const report::SavedReport a = Read("A", options.Operands[0]);
  const report::SavedReport b = Read("B", options.Operands[1]);
  // The path is checked before comparing, so an unwritable HTML path fails before any result is
  // printed.
  if (!options.HtmlPath.empty()) CheckOutputPath("--html", options.HtmlPath);

  const report::Comparison c = report::Compare(a, b);
  io.PrintOrderedResult(report::ComparisonJson(c), report::ComparisonText(c));
  // Warnings go to standard error, so with --json standard output holds only the one JSON line.
  for (const std::string& w : c.Warnings) io.Err << "warning: " << w << '\n';
  if (!options.HtmlPath.empty()) {
    // This keeps a QGuiApplication alive while the page is built, because the plots draw their
    // text through Qt.
    const PlotText text;
    WriteEach({{options.HtmlPath, [&] {
                  WriteOutputFile(options.HtmlPath, report::ComparisonHtml(a, b, c, FileName(options.Operands[0]),
                                                                           FileName(options.Operands[1])));
                }}});
  }
  // Without --limits nothing is outside and the command succeeds; with it, each difference outside
  // its limit is named on standard error.
  const std::vector<std::string> outside =
      limits ? store::OutsideLimits(report::DifferenceReport(c), *limits) : std::vector<std::string>{};
  for (const std::string& o : outside) io.Err << "outside limits: " << o << '\n';
  return outside.empty() ? ExitSuccess : ExitOutsideLimits;
}

}  // namespace

Command CompareCommand() {
  return {
      .Name = "compare",
      .Summary = "two saved sound card reports compared, B minus A",
      .Help =
          "Usage: brevanto compare A.json B.json [OPTIONS]\n"
          "\n"
          "Reads two reports saved as JSON (report --json-file, or the window's Save\n"
          "Report) and prints one 'key a b delta unit' line for each figure both hold,\n"
          "the delta being B minus A (with --json: the figures, the curves' differences\n"
          "on A's frequencies and the warnings as one JSON object). Warns on standard\n"
          "error when the devices, rates, formats or calibrations differ. A file that is\n"
          "no report exits 2 naming what is wrong.\n"
          "\n",
      .Options = {{"--html",
                   "  --html FILE     write both reports' plots over each other and the table of\n"
                   "                  differences as one HTML page\n",
                   true, [](CliOptions& o, auto& n, auto& v) { o.HtmlPath = PathValue(n, v); }},
                  JsonOption(),
                  {"--limits",
                   "  --limits FILE   limits on the differences: 'name min max' and 'curve NAME\n"
                   "                  FMIN FMAX MIN MAX' lines; exit 3 when one is outside\n",
                   true, [](CliOptions& o, auto& n, auto& v) { o.LimitsPath = PathValue(n, v); }}},
      .Notes =
          "\n"
          "A figure given as a bound in a report ('< -150') compares as one: its\n"
          "difference is a bound ('>10') or unknown ('?'). A limit on a difference that\n"
          "is not a number counts as missing (exit 3).\n",
      .Operands = 2,
      .CheckOptions = CheckCompareOptions,
      .Run = RunCompare,
  };
}

}  // namespace brevanto
