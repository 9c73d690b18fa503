/*
 * Tests RunSave, which asks a fake dialog for a path, forces the request's extension, and asks the
 * scripted prompter before overwriting an existing file reached by that change. Only then does it
 * call the writer. It reports Saved, Cancelled or Failed and tells failures through the prompter.
 * The request factories are checked for their titles, filters and default names. Each test runs in
 * a fresh per-process temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeSaveDialog.h"
#include "ScriptedPrompter.h"
#include "measure/ExportFlow.h"
#include "measure/averaging/AveragedSpectra.h"
#include "measure/sweep/SweepResults.h"

namespace brevanto::test {
namespace {

namespace fs = std::filesystem;

class SaveFlow : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test processes running at once apart. The destructor
  // removes the folder with everything in it.
  SaveFlow() : dir(fs::temp_directory_path() / ("measure-save-" + std::to_string(::getpid()))) {
    fs::create_directories(dir);
  }
  ~SaveFlow() override { fs::remove_all(dir); }

  SaveOutcome Save(const SaveRequest& request) {
    // The writer records each path before opening it, so written also lists attempts that then
    // fail. A failed open throws with the path in the message.
    return RunSave(dialog, prompter, request, [this](const std::string& path) {
      written.push_back(path);
      std::ofstream out(path);
      if (!out) throw std::runtime_error("Cannot write " + path);
    });
  }

  fs::path dir;
  FakeSaveDialog dialog;
  test::ScriptedPrompter prompter;
  std::vector<std::string> written;
};

TEST_F(SaveFlow, RequestsCarryTitlesFiltersAndDefaultNames) {
  // The sweep CSV title ends in " - ", while the averaged one has no suffix.
  const SaveRequest sweepCsv = SweepCsvRequest("2021-03-07-T-14-05-09");
  EXPECT_EQ(sweepCsv.Title, "Save As Text File (*.csv) - ");
  EXPECT_EQ(sweepCsv.Filter, "csv files (*.CSV)");
  EXPECT_EQ(sweepCsv.DefaultName, "SineSweep-2021-03-07-T-14-05-09");
  EXPECT_EQ(AverageCsvRequest("x").Title, "Save As Text File (*.csv)");
  EXPECT_EQ(AverageCsvRequest("x").DefaultName, "AveragedSpectrum-x");
  for (const SaveRequest& r : {SweepBitmapRequest("x"), AverageBitmapRequest("x")}) {
    EXPECT_EQ(r.Title, "Save As Windows Bitmap(*.bmp)");
    EXPECT_EQ(r.Filter, "Bitmaps (*.bmp)");
    EXPECT_EQ(r.Extension, ".bmp");
  }
  EXPECT_EQ(SweepBitmapRequest("x").DefaultName, "SineSweep-x");
}

TEST_F(SaveFlow, CancelWritesNothing) {
  // An empty answer stands for the user cancelling the dialog.
  dialog.answer.reset();
  EXPECT_EQ(Save(SweepCsvRequest("s")), SaveOutcome::Cancelled);
  EXPECT_TRUE(written.empty());
  EXPECT_TRUE(prompter.Messages.empty());
}

// A typed extension is replaced and a missing one appended. In "plot.v2.png" only the last
// extension is changed. No target exists beforehand, so nothing is asked.
TEST_F(SaveFlow, ExtensionIsForced) {
  struct Case {
    const char* typed;
    SaveRequest request;
    const char* saved;
  } cases[] = {
      {"results.txt", SweepCsvRequest("s"), "results.csv"},
      {"average", AverageCsvRequest("s"), "average.csv"},
      {"plot", SweepBitmapRequest("s"), "plot.bmp"},
      {"plot.v2.png", AverageBitmapRequest("s"), "plot.v2.bmp"},
  };
  for (const Case& c : cases) {
    written.clear();
    dialog.answer = (dir / c.typed).string();
    EXPECT_EQ(Save(c.request), SaveOutcome::Saved) << c.typed;
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], (dir / c.saved).string());
  }
  EXPECT_TRUE(prompter.Questions.empty());
}

// The typed results.txt becomes results.csv, which already exists. The question names that path.
// Declining cancels without writing, and accepting writes once.
TEST_F(SaveFlow, ChangedExtensionOntoAnExistingFileAsksFirst) {
  std::ofstream(dir / "results.csv") << "keep";
  dialog.answer = (dir / "results.txt").string();
  prompter.Answers = {false};
  EXPECT_EQ(Save(SweepCsvRequest("s")), SaveOutcome::Cancelled);
  EXPECT_TRUE(written.empty());
  ASSERT_EQ(prompter.Questions.size(), 1u);
  EXPECT_NE(prompter.Questions[0].find((dir / "results.csv").string()), std::string::npos);

  prompter.Answers = {true};
  EXPECT_EQ(Save(SweepCsvRequest("s")), SaveOutcome::Saved);
  EXPECT_EQ(written.size(), 1u);
}

// The writer throws because the folder is missing, so the outcome is Failed. The message names the
// full path.
TEST_F(SaveFlow, FailureIsReportedNamingThePath) {
  const std::string target = (dir / "missing" / "out.csv").string();
  dialog.answer = target;
  EXPECT_EQ(Save(SweepCsvRequest("s")), SaveOutcome::Failed);
  ASSERT_EQ(prompter.Messages.size(), 1u);
  EXPECT_NE(prompter.Messages[0].find(target), std::string::npos);
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace brevanto::test
