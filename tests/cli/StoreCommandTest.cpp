// The results store from the command line: the unit's fields in the
// output, --store's optional value, the runs kept and listed by history,
// and nothing lost or shown when a server can not be reached. Each test has
// a home of its own, so the default store is its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "CliTestSupport.h"
#include "cli/CliErrors.h"
#include "cli/CliOptions.h"
#include "store/RunRecord.h"

namespace brevanto::test {
namespace {

// Nothing listens on port 1: the connection is refused at once.
const std::string AwayServer = "postgresql://brevanto:s3cret@127.0.0.1:1/line";

class StoreCommand : public ::testing::Test {
 protected:
  StoreCommand() : home_("HOME", dir_.Path()), data_("XDG_DATA_HOME", dir_ / "data") { unsetenv("BREVANTO_STORE"); }

  std::string StorePath() const { return dir_ / "data/brevanto/results.sqlite"; }
  nlohmann::json History(std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"history", "--json"});
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    return nlohmann::json::parse(r.Out);
  }

  TempDir dir_;
  ScopedEnv home_, data_;
};

TEST_F(StoreCommand, KeepsEachUnitsRunWithItsVerdictInTheUsersOwnStore) {
  WriteFile(dir_ / "breaks.txt", "thd_db -200 -150\n");
  WriteFile(dir_ / "meets.txt", "thd_db -200 -60\nnoise_left -200 -50\n");
  const CliResult a1 = RunCli({"report", "--fast", "--serial", "A1", "--operator", "ana", "--store", "--html",
                               dir_ / "a1.html", "--json", dir_ / "a1.json"});
  ASSERT_EQ(a1.Status, 0) << a1.Err;
  const CliResult a2 =
      RunCli({"report", "--fast", "--serial", "A2", "--operator", "ana", "--limits", dir_ / "breaks.txt", "--store"});
  EXPECT_EQ(a2.Status, 3) << a2.Err;
  // --store followed by another option takes no value from it.
  const CliResult a3 = RunCli({"report", "--store", "--fast", "--serial=A3", "--limits", dir_ / "meets.txt"});
  EXPECT_EQ(a3.Status, 0) << a3.Err;
  const CliResult plain = RunCli({"report", "--fast", "--store="});
  EXPECT_EQ(plain.Status, 0) << plain.Err;

  // The unit's fields head the text, only when given; a plain run prints
  // what it always printed.
  const std::string host = store::HostName();
  EXPECT_EQ(a1.Out.substr(0, a1.Out.find("level_left")), "serial A1\noperator ana\nstation " + host + "\n");
  EXPECT_EQ(plain.Out.rfind("level_left ", 0), 0u) << plain.Out;
  const nlohmann::json file = nlohmann::json::parse(ReadFile(dir_ / "a1.json"));
  EXPECT_EQ(file["serial"], "A1");
  EXPECT_EQ(file["operator"], "ana");
  EXPECT_TRUE(file["lot"].is_null());
  EXPECT_EQ(file["station"], host);
  EXPECT_NE(ReadFile(dir_ / "a1.html").find("<tr><th>Serial</th><td>A1</td></tr>"), std::string::npos);

  const nlohmann::json runs = History();
  ASSERT_EQ(runs.size(), 4u) << runs;
  EXPECT_TRUE(runs[0]["serial"].is_null());
  EXPECT_EQ(runs[1]["serial"], "A3");
  EXPECT_EQ(runs[1]["pass"], true);
  EXPECT_EQ(runs[2]["serial"], "A2");
  EXPECT_EQ(runs[2]["pass"], false);
  EXPECT_EQ(runs[2]["exit_status"], 3);
  // Without limits there is no verdict, only the exit status.
  EXPECT_EQ(runs[3]["serial"], "A1");
  EXPECT_TRUE(runs[3]["pass"].is_null());
  EXPECT_EQ(runs[3]["exit_status"], 0);
  EXPECT_EQ(runs[3]["operator"], "ana");
  EXPECT_EQ(runs[3]["station"], host);
  EXPECT_TRUE(runs[3]["figures"]["thd_db_left"].is_number());

  EXPECT_EQ(History({"--failed"}).size(), 1u);
  EXPECT_EQ(History({"--serial", "A1"})[0]["serial"], "A1");
  EXPECT_EQ(History({"--limit", "2"}).size(), 2u);
  EXPECT_EQ(History({"--since", "2000-01-01"}).size(), 4u);
  EXPECT_EQ(History({"--since", "2999-01-01"}).size(), 0u);

  const CliResult text = RunCli({"history"});
  EXPECT_EQ(text.Out.rfind("time ", 0), 0u) << text.Out;
  EXPECT_NE(text.Out.find("FAIL"), std::string::npos) << text.Out;
  const CliResult csv = RunCli({"history", "--csv"});
  EXPECT_EQ(CsvLines(csv.Out).size(), 5u) << csv.Out;
  ASSERT_EQ(RunCli({"history", "--csv", dir_ / "runs.csv"}).Status, 0);
  EXPECT_EQ(ReadFile(dir_ / "runs.csv"), csv.Out);

  // Any SQLite reader opens the store.
  const std::string check =
      "python3 -c \"import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); "
      "sys.exit(c.execute('SELECT COUNT(*) FROM runs').fetchone()[0] != 4)\" '" +
      StorePath() + "'";
  if (std::system("command -v python3 >/dev/null") == 0) {
    EXPECT_EQ(std::system(check.c_str()), 0);
  }
}

TEST_F(StoreCommand, KeepsTheRunLocallyWhenTheServerIsAwayAndNeverShowsThePassword) {
  const CliResult r = RunCli({"report", "--fast", "--serial", "B1", "--store", AwayServer});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Err.find("the run is kept in " + StorePath()), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("postgresql://brevanto:***@127.0.0.1:1/line"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("~/.pgpass"), std::string::npos) << r.Err;

  const nlohmann::json local = History();
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0]["serial"], "B1");

  const CliResult sync = RunCli({"history", "--sync", "--store", AwayServer});
  EXPECT_EQ(sync.Status, 1);
  EXPECT_NE(sync.Err.find("1 run still to be sent"), std::string::npos) << sync.Err;
  for (const std::string& said : {r.Out, r.Err, sync.Out, sync.Err}) {
    EXPECT_EQ(said.find("s3cret"), std::string::npos) << said;
  }
}

// Four stations, each a process of its own, store into one SQLite file at
// once: each waits for the others' writes and no run is lost.
TEST_F(StoreCommand, FourProcessesStoringIntoOneFileAtOnceLoseNothing) {
  const std::string shared = dir_ / "line.sqlite";
  std::string script;
  for (int n = 1; n <= 4; ++n) {
    const std::string station = dir_ / ("station" + std::to_string(n));
    script += "(" + std::string(CLI_DRIVER_PATH) + " report --fast --serial P" + std::to_string(n) + " --store '" +
              shared + "' >/dev/null 2>'" + station + ".err'; echo $? >'" + station + ".status') & ";
  }
  ASSERT_EQ(std::system((script + "wait").c_str()), 0);
  for (int n = 1; n <= 4; ++n) {
    const std::string station = dir_ / ("station" + std::to_string(n));
    EXPECT_EQ(ReadFile(station + ".status"), "0\n") << ReadFile(station + ".err");
  }
  std::vector<std::string> serials;
  for (const auto& run : History({"--store", shared})) serials.push_back(run["serial"]);
  std::sort(serials.begin(), serials.end());
  EXPECT_EQ(serials, (std::vector<std::string>{"P1", "P2", "P3", "P4"}));
}

// A unit that gives nothing back has a result too: it failed.
TEST_F(StoreCommand, KeepsAUnitThatGaveNothingBackAsFailed) {
  WriteFile(dir_ / "limits.txt", "thd_db -200 -60\n");
  const ScopedEnv silent("BREVANTO_VIRTUAL", "gain_db=-200,noise_db=-300");
  const CliResult r = RunCli({"report", "--fast", "--serial", "D1", "--limits", dir_ / "limits.txt", "--store"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("Nothing comes back"), std::string::npos) << r.Err;
  const nlohmann::json failed = History({"--failed"});
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0]["serial"], "D1");
  EXPECT_EQ(failed[0]["pass"], false);
  EXPECT_EQ(failed[0]["exit_status"], 1);
  EXPECT_TRUE(failed[0]["figures"].empty());
}

TEST_F(StoreCommand, KeepsASweepWithItsPoints) {
  const CliResult r = RunCli({"sweep", "--fast", "--serial", "S1", "--lot", "L7", "--store", "--json"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const nlohmann::json out = nlohmann::json::parse(r.Out);
  EXPECT_EQ(out["serial"], "S1");
  EXPECT_EQ(out["lot"], "L7");
  const nlohmann::json runs = History();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]["command"], "sweep");
  EXPECT_TRUE(runs[0]["pass"].is_null());
  EXPECT_EQ(runs[0]["figures"]["points"], out["points"]);
}

TEST_F(StoreCommand, RefusesAStoreItCanNotUseBeforeMeasuring) {
  // The store's folder would have to be made inside a file.
  WriteFile(dir_ / "data", "a file");
  const CliResult r = RunCli({"report", "--fast", "--store"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("can not make the folder " + dir_ / "data"), std::string::npos) << r.Err;

  const ScopedEnv fromEnvironment("BREVANTO_STORE", "mysql://ana:s3cret@db/line");
  const CliResult env = RunCli({"report", "--fast", "--store"});
  EXPECT_EQ(env.Status, 2);
  EXPECT_NE(env.Err.find("BREVANTO_STORE 'mysql://ana:***@db/line'"), std::string::npos) << env.Err;
}

struct StoreMistake {
  std::vector<std::string> Args;
  std::string Named;
};

void PrintTo(const StoreMistake& c, std::ostream* os) {
  for (const std::string& a : c.Args) *os << a << ' ';
}

class StoreMistakes : public StoreCommand, public ::testing::WithParamInterface<StoreMistake> {};

TEST_P(StoreMistakes, StopWithStatusTwoNamingTheWord) {
  const CliResult r = RunCli(GetParam().Args);
  EXPECT_EQ(r.Status, ExitUsage);
  EXPECT_NE(r.Err.find(GetParam().Named), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("s3cret"), std::string::npos) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(StorePath()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoreMistakes,
    ::testing::Values(StoreMistake{{"report", "--store", "mysql://db/line"}, "--store 'mysql://db/line'"},
                      StoreMistake{{"sweep", "--store=postgresql://ana:s3cret@db/line?no_such=1"},
                                   "--store 'postgresql://ana:***@db/line?no_such=1'"},
                      StoreMistake{{"report", "--serial", ""}, "--serial '': empty"},
                      StoreMistake{{"report", "--operator", "ana\nbob"}, "must be one line"},
                      StoreMistake{{"devices", "--store"}, "--store does not apply to 'devices'"},
                      StoreMistake{{"history", "--limit", "-1"}, "--limit '-1'"},
                      StoreMistake{{"history", "--limit", "ten"}, "--limit 'ten'"},
                      StoreMistake{{"history", "--since", "2026-02-30"}, "--since '2026-02-30'"},
                      StoreMistake{{"history", "--json", "--csv"}, "--json and --csv"},
                      StoreMistake{{"history", "--sync"}, "--sync sends the runs kept back for a server"}));

TEST(StoreOptions, TakeAValueOnlyWhenOneFollows) {
  const TempDir dir;
  const CliOptions bare = ParseCommandLine({"report", "--store", "--fast"});
  EXPECT_EQ(bare.Store, "");
  EXPECT_TRUE(bare.Fast);
  EXPECT_EQ(ParseCommandLine({"report", "--store="}).Store, "");
  EXPECT_EQ(ParseCommandLine({"report", "--fast"}).Store, std::nullopt);
  EXPECT_EQ(ParseCommandLine({"report", "--store", "postgresql://db/line", "--fast"}).Store, "postgresql://db/line");
  // A file is made absolute, as every path is.
  EXPECT_EQ(ParseCommandLine({"report", "--store", "line.sqlite"}).Store,
            (std::filesystem::current_path() / "line.sqlite").string());

  const CliOptions csv = ParseCommandLine({"history", "--csv", "--failed"});
  EXPECT_EQ(csv.CsvPath, "-");
  EXPECT_TRUE(csv.FailedOnly);
  EXPECT_EQ(ParseCommandLine({"history", "--csv", "-"}).CsvPath, "-");
  EXPECT_EQ(ParseCommandLine({"history", "--csv", dir / "runs.csv"}).CsvPath, dir / "runs.csv");
  EXPECT_EQ(ParseCommandLine({"history", "--limit", "0"}).Limit, 0);
}

}  // namespace
}  // namespace brevanto::test
