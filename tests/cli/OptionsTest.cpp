/*
 * Checks the command-line front end against the program's own commands and parser. A table of
 * wrong argument lists must each end with status 2, an empty standard output and one error line
 * naming the offending word. ParseCommandLine is called directly to check "--opt value" and
 * "--opt=value" alike, the per-command defaults, relative paths made absolute, and the report's
 * older --json forms with their one deprecation note. Help is checked for the program and for
 * every entry of CommandTable, then a bare program name and ProgressBar's in-place drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "CliTestSupport.h"
#include "cli/CliErrors.h"
#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "cli/ProgressBar.h"

namespace brevanto::test {
namespace {

// One refused command line and the text its error must contain.
struct BadArguments {
  std::vector<std::string> Args;
  std::string Named;  // what the one-line error must name
};

// Names each case by its arguments joined with blanks, so a failing row is identifiable.
void PrintTo(const BadArguments& c, std::ostream* os) {
  for (const std::string& a : c.Args) *os << a << ' ';
}

class WrongArguments : public ::testing::TestWithParam<BadArguments> {};

// Every mistake is one line on standard error naming the word, status 2,
// and nothing measured or printed on standard output.
TEST_P(WrongArguments, GiveOneLineNamingTheWordAndStatusTwo) {
  const CliResult r = RunCli(GetParam().Args);
  EXPECT_EQ(r.Status, ExitUsage);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find(GetParam().Named), std::string::npos) << r.Err;
  // Exactly one newline, and it is the last character, so the error is a single complete line.
  EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  EXPECT_EQ(r.Err.back(), '\n');
}

// Rows include an option before the command, an option word taken as a device value, paths equal
// after "./x/.." is resolved, and device indexes that only the virtual list can refuse under
// --fast.
INSTANTIATE_TEST_SUITE_P(
    Table, WrongArguments,
    ::testing::Values(BadArguments{{"frobnicate"}, "'frobnicate'"}, BadArguments{{"--fast", "sweep"}, "'--fast'"},
                      BadArguments{{"sweep", "--bogus"}, "'--bogus'"}, BadArguments{{"devices", "extra"}, "'extra'"},
                      BadArguments{{"sweep", "--seconds", "3"}, "--seconds"},
                      BadArguments{{"sweep", "--playback"}, "--playback needs a value"},
                      BadArguments{{"sweep", "--fast=yes"}, "--fast takes no value"},
                      BadArguments{{"sweep", "--recording", "-1"}, "--recording '-1'"},
                      BadArguments{{"sweep", "--playback", "--fast"}, "--playback '--fast': not a device"},
                      BadArguments{{"average", "--seconds", "abc"}, "--seconds 'abc'"},
                      BadArguments{{"average", "--seconds", "0"}, "--seconds '0'"},
                      BadArguments{{"average", "--seconds", "inf"}, "--seconds 'inf'"},
                      BadArguments{{"average", "--mode", "square"}, "--mode 'square'"},
                      BadArguments{{"average", "--freq", "1000,30000"}, "--freq '1000,30000'"},
                      BadArguments{{"average", "--freq", "1000,"}, "--freq '1000,'"},
                      BadArguments{{"locate", "--speed", "-340"}, "--speed '-340'"},
                      BadArguments{{"sweep", "--volume", "101"}, "--volume '101'"},
                      BadArguments{{"average", "--volume", "loud"}, "--volume 'loud'"},
                      BadArguments{{"record", "--volume", "50"}, "--volume does not apply to 'record'"},
                      BadArguments{{"locate", "--speed", "1e39"}, "--speed '1e39'"},
                      BadArguments{{"average", "--seconds", "0.05"}, "--seconds '0.05'"},
                      BadArguments{{"average", "--bmp", "-"}, "--bmp '-'"},
                      BadArguments{{"record", "--seconds", "0.25"}, "--seconds '0.25'"},
                      BadArguments{{"record", "--source", "mic"}, "--source 'mic'"},
                      BadArguments{{"record", "--source", "generator", "--recording", "1"}, "--recording"},
                      BadArguments{{"record", "--playback", "0"}, "--playback: record plays nothing unless"},
                      BadArguments{{"sweep", "--json=yes"}, "--json takes no value"},
                      BadArguments{{"sweep", "--json", "out.json"}, "unexpected argument 'out.json'"},
                      BadArguments{{"report", "--json-file", "-"}, "--json-file '-': for standard output, give --json"},
                      BadArguments{{"report", "--json-file"}, "--json-file needs a value"},
                      BadArguments{{"report", "--json="}, "--json '': an empty path"},
                      BadArguments{{"report", "--json", "--json", "-"}, "--json and --json - both print"},
                      BadArguments{{"report", "--json", "-x.json"}, "unknown option '-x.json'"},
                      // A blank is part of every name with a blank in it.
                      BadArguments{{"locate", "--fast", "--playback", " "}, "--playback ' ': not a device"},
                      BadArguments{{"sweep", "--recording", "   "}, "--recording '   ': not a device"},
                      // Two outputs in one place: only the last would be kept.
                      BadArguments{{"report", "--html", "out/same", "--json-file", "out/same"},
                                   "--html and --json-file name the same file"},
                      BadArguments{{"sweep", "--csv", "a.csv", "--bmp", "./x/../a.csv"},
                                   "--csv and --bmp name the same file"},
                      BadArguments{{"average", "--json", "--csv", "-"}, "--json and --csv - would both write"},
                      BadArguments{{"sweep", "--csv=-", "--json"}, "--json and --csv - would both write"},
                      // Only the device list knows these are out of range,
                      // and --fast's list is the virtual devices'.
                      BadArguments{{"sweep", "--fast", "--playback", "1"},
                                   "--playback '1': there is no playback device 1 (the virtual devices list 0 to 0)"},
                      BadArguments{{"locate", "--fast", "--recording", "2"},
                                   "--recording '2': there is no recording device 2 (the virtual devices list 0 to 1)"},
                      BadArguments{{"locate", "--fast", "--recording", "99999999999"}, "--recording '99999999999'"}));

// Through a link, two names are still one file.
TEST(Options, RefuseOneFileUnderTwoNamesForTwoOutputs) {
  const TempDir dir;
  WriteFile(dir / "table.csv", "");
  // plot.bmp is a symlink to table.csv, so the two outputs differ in name but are one file.
  std::filesystem::create_symlink(dir / "table.csv", dir / "plot.bmp");
  const CliResult r = RunCli({"sweep", "--fast", "--csv", dir / "table.csv", "--bmp", dir / "plot.bmp"});
  EXPECT_EQ(r.Status, ExitUsage);
  EXPECT_NE(r.Err.find("--csv and --bmp name the same file"), std::string::npos) << r.Err;
  // table.csv is still empty, so the refusal came before anything was written.
  EXPECT_EQ(ReadFile(dir / "table.csv"), "");
}

TEST(Options, TakeBothFormsAndKeepPathsAsTypedFromHere) {
  const CliOptions o = ParseCommandLine(
      {"record", "--seconds=0.5", "--freq", "1000", "--folder", "rel/dir/", "--source=generator", "--fast"});
  EXPECT_EQ(o.Command, "record");
  EXPECT_DOUBLE_EQ(o.Seconds, 0.5);
  // 0.5 s of recording is 5 blocks.
  EXPECT_EQ(RecordBlocks(o.Seconds), 5);
  ASSERT_TRUE(o.Freq);
  // A single --freq value sets both channels to it.
  EXPECT_EQ(o.Freq->Left, 1000.0f);
  EXPECT_EQ(o.Freq->Right, 1000.0f);
  // The relative folder is made absolute from the current directory, and its trailing slash is
  // dropped.
  EXPECT_EQ(o.Folder, (std::filesystem::current_path() / "rel/dir").string());
  EXPECT_EQ(o.Source, RecordFrom::Generator);
  EXPECT_TRUE(o.Fast);

  // Defaults differ by command: average records 5 s, locate records 2 s at volume 100.
  EXPECT_EQ(ParseCommandLine({"average"}).Seconds, 5);
  EXPECT_EQ(ParseCommandLine({"locate"}).VolumePercent, 100);
  // --volume takes fractions such as 12.5.
  EXPECT_EQ(ParseCommandLine({"locate", "--volume=12.5"}).VolumePercent, 12.5);
  EXPECT_EQ(ParseCommandLine({"locate"}).Seconds, 2);
  const CliOptions sweep = ParseCommandLine({"sweep", "--playback", "2", "--recording=Room Mic", "--json"});
  EXPECT_EQ(sweep.PlaybackDevice(), "2");
  EXPECT_EQ(sweep.RecordingDevice(), "Room Mic");
  EXPECT_TRUE(sweep.Json);
  // Without --recording the device is "0", kept as typed text rather than as a number.
  EXPECT_EQ(ParseCommandLine({"sweep"}).RecordingDevice(), "0");
}

// The report's --json is the flag every command has; its older form with a
// file, or "-" for standard output, still works with a note.
TEST(Options, ReportJsonIsAFlagAndItsOlderFormsStillWorkWithANote) {
  struct Case {
    std::vector<std::string> Args;
    bool Json;
    std::string JsonPath;
    std::string Note;  // a part of the one note, or empty for none
  };
  // Paths given as "r.json" are expected under the current directory.
  const std::string here = std::filesystem::current_path().string();
  const Case cases[] = {
      {{"report", "--json"}, true, "", ""},
      {{"report", "--json", "--fast"}, true, "", ""},
      {{"report", "--json-file", "r.json", "--json"}, true, here + "/r.json", ""},
      {{"report", "--json-file=r.json"}, false, here + "/r.json", ""},
      {{"report", "--json", "r.json"}, false, here + "/r.json", "--json FILE is deprecated; use --json-file FILE"},
      {{"report", "--json=r.json", "--fast"}, false, here + "/r.json", "use --json-file FILE"},
      {{"report", "--json", "-"}, false, "-", "--json - is deprecated; use --json,"},
  };
  for (const Case& c : cases) {
    const CliOptions o = ParseCommandLine(c.Args);
    EXPECT_EQ(o.Json, c.Json) << c.Args.back();
    EXPECT_EQ(o.JsonPath, c.JsonPath) << c.Args.back();
    // ASSERT, so Notes[0] is never read when no note was expected.
    ASSERT_EQ(o.Notes.size(), c.Note.empty() ? 0u : 1u) << c.Args.back();
    if (!c.Note.empty()) {
      EXPECT_NE(o.Notes[0].find(c.Note), std::string::npos) << o.Notes[0];
    }
  }
}

// Each command in CommandTable must appear in the program help as "  name ", and its own help must
// begin with "Usage: brevanto name" with nothing on standard error.
TEST(Options, HelpForTheProgramAndEachCommand) {
  const CliResult program = RunCli({"--help"});
  EXPECT_EQ(program.Status, 0);
  for (const Command& entry : CommandTable()) {
    const std::string& command = entry.Name;
    EXPECT_NE(program.Out.find("  " + command + " "), std::string::npos) << command;
    const CliResult help = RunCli({command, "--help"});
    EXPECT_EQ(help.Status, 0);
    // rfind from position 0 only matches at the start, so this is a starts-with check.
    EXPECT_EQ(help.Out.rfind("Usage: brevanto " + command, 0), 0u) << help.Out;
    EXPECT_EQ(help.Err, "");
  }
  // Options that belong to the program rather than a command are listed in the program help.
  for (const char* option : {"--screenshot FILE", "--after SECONDS", "--play", "--version"}) {
    EXPECT_NE(program.Out.find(option), std::string::npos) << option;
  }
  // Help wins over what would be an error, so a half-typed line can ask for it.
  EXPECT_EQ(RunCli({"record", "--help", "--seconds", "0.25"}).Status, 0);
}

TEST(Options, NoArgumentsLeaveTheDesktopProgramToStart) {
  char name[] = "brevanto";
  char* argv[] = {name, nullptr};
  // With only the program name, RunCommandLine returns -1, which this test takes as leaving the
  // desktop program to start.
  EXPECT_EQ(RunCommandLine(1, argv), -1);
}

// Each bar lives in its own block so it is destroyed, and its ending written, before the streams
// are read.
TEST(ProgressBar, DrawsInPlaceOnlyWhenShownAndEndsItsLine) {
  std::ostringstream hidden, shown;
  {
    ProgressBar off(hidden, false, "sweep");
    off.Show(0.5);
  }
  {
    ProgressBar on(shown, true, "sweep");
    on.Show(0.5);
    // 0.501 still shows as 50%, so nothing is drawn.
    on.Show(0.501);  // same percent: not redrawn
    on.Show(1.0);
  }
  EXPECT_EQ(hidden.str(), "");
  // A shown bar writes "\r" and the text for each new percent, then "\n" when it ends. A hidden
  // bar writes nothing at all.
  EXPECT_EQ(shown.str(), "\r" + ProgressBar::Text("sweep", 0.5) + "\r" + ProgressBar::Text("sweep", 1.0) + "\n");
  EXPECT_NE(ProgressBar::Text("sweep", 0.5).find(" 50%"), std::string::npos);
}

}  // namespace
}  // namespace brevanto::test
