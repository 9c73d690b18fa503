// The history as printed: aligned text, a JSON array, CSV for a spreadsheet.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "StoreTestSupport.h"
#include "store/HistoryFormat.h"

namespace brevanto::test {
namespace {

std::vector<store::HistoryRun> TwoRuns() {
  store::HistoryRun failed;
  failed.Id = "id-2";
  failed.Time = "2026-03-02T10:00:00.000Z";
  failed.Command = "report";
  failed.Trace = {"A0100", "ana", "", "bench-2"};
  failed.Pass = false;
  failed.ExitStatus = 3;
  failed.Figures = {{"thdn_db_left", -61.25}, {"thdn_db_right", -85.8}, {"noise_left", std::nullopt}};
  failed.Outside = {"thdn_db_left"};
  store::HistoryRun sweep;
  sweep.Id = "id-1";
  sweep.Time = "2026-03-01T10:00:00.000Z";
  sweep.Command = "sweep";
  sweep.Trace = {"=HYPERLINK(\"x\")", "", "", "Prüfplatz"};
  sweep.Figures = {{"points", 280}};
  return {failed, sweep};
}

TEST(HistoryFormat, PrintsAlignedColumnsForAPerson) {
  const ScopedZone zone("UTC0");
  const std::string text = store::HistoryText(TwoRuns());
  EXPECT_EQ(text,
            "time                 serial           station    pass  thdn_db_left  thdn_db_right  noise_left  "
            "noise_right  outside limits\n"
            "2026-03-02 10:00:00  A0100            bench-2    FAIL  -61.2         -85.8          -           -     "
            "       thdn_db_left\n"
            "2026-03-01 10:00:00  =HYPERLINK(\"x\")  Prüfplatz  -     -             -              -           -\n");
  EXPECT_EQ(store::HistoryText({}), "no runs\n");
}

TEST(HistoryFormat, GivesScriptsAnArrayOfRuns) {
  const nlohmann::json j = store::HistoryJson(TwoRuns());
  ASSERT_TRUE(j.is_array());
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0]["serial"], "A0100");
  EXPECT_EQ(j[0]["time"], "2026-03-02T10:00:00.000Z");
  EXPECT_EQ(j[0]["station"], "bench-2");
  EXPECT_EQ(j[0]["operator"], "ana");
  EXPECT_TRUE(j[0]["lot"].is_null());
  EXPECT_EQ(j[0]["pass"], false);
  EXPECT_EQ(j[0]["exit_status"], 3);
  EXPECT_EQ(j[0]["figures"]["thdn_db_left"], -61.25);
  EXPECT_TRUE(j[0]["figures"]["noise_left"].is_null());
  EXPECT_TRUE(j[1]["pass"].is_null());
  EXPECT_EQ(j[1]["command"], "sweep");
  EXPECT_EQ(store::HistoryJson({}).dump(), "[]");
}

TEST(HistoryFormat, WritesCsvAsTheLocaleReadsItAndNoFormulas) {
  const std::string comma = store::HistoryCsv(TwoRuns(), {".", ","});
  EXPECT_EQ(comma,
            "time,id,command,serial,operator,lot,station,pass,exit_status,thdn_db_left,thdn_db_right,noise_left,"
            "points\r\n"
            "2026-03-02T10:00:00.000Z,id-2,report,A0100,ana,,bench-2,fail,3,-61.25,-85.8,,\r\n"
            // A serial a spreadsheet would run is kept as text.
            "2026-03-01T10:00:00.000Z,id-1,sweep,\"'=HYPERLINK(\"\"x\"\")\",,,Prüfplatz,,0,,,,280\r\n");
  const std::string semicolon = store::HistoryCsv(TwoRuns(), {",", ";"});
  EXPECT_NE(semicolon.find("bench-2;fail;3;-61,25;-85,8;;\r\n"), std::string::npos) << semicolon;
}

}  // namespace
}  // namespace brevanto::test
