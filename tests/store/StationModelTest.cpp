// The report window's station without its widgets: the verdict against the
// limits file, each run stored, the serial counted up, the last runs.

#include <gtest/gtest.h>

#include <QSettings>

#include "StoreTestSupport.h"
#include "store/StationModel.h"

namespace brevanto::test {
namespace {

report::Report ThdReport(double thdDb) {
  report::Report r;
  r.Figures = {{"thd_db", "THD", report::Channel::Left, thdDb, "dB"},
               {"thd_db", "THD", report::Channel::Right, thdDb, "dB"}};
  return r;
}

const report::ReportContext Devices{"Virtual Output", "Virtual Loopback", "2026-03-02 11:00"};

class StationModel : public ::testing::Test {
 protected:
  store::StationSettings Settings() const {
    store::StationSettings s;
    s.Serial = "A0099";
    s.Operator = "ana";
    s.AutoIncrement = true;
    s.LimitsPath = dir_ / "limits.txt";
    s.StoreRuns = true;
    s.Store = dir_ / "line.sqlite";
    return s;
  }
  store::StoreTarget Local() const { return store::ParseStoreTarget(dir_ / "local.sqlite"); }

  TempDir dir_;
};

TEST_F(StationModel, JudgesStoresAndCountsTheSerialUpAfterEachRun) {
  WriteFile(dir_ / "limits.txt", "thd_db -200 -70\n");
  store::StationModel station(Settings(), Local());
  EXPECT_TRUE(station.HasLimits());
  EXPECT_EQ(station.LastPass(), std::nullopt);

  const store::FinishedRun good = station.FinishRun(ThdReport(-90), Devices);
  EXPECT_EQ(good.Pass, true);
  EXPECT_TRUE(good.Stored);
  EXPECT_EQ(good.StoreMessage, "");
  EXPECT_EQ(good.Run.Trace.Serial, "A0099");
  EXPECT_EQ(good.Run.Trace.Station, store::HostName());
  EXPECT_EQ(station.Settings().Serial, "A0100");

  const store::FinishedRun bad = station.FinishRun(ThdReport(-60), Devices);
  EXPECT_EQ(bad.Pass, false);
  EXPECT_EQ(bad.Run.ExitStatus, 3);
  EXPECT_EQ(bad.Outside.size(), 2u);
  EXPECT_EQ(station.LastPass(), false);
  EXPECT_EQ(station.Settings().Serial, "A0101");

  EXPECT_EQ(station.RefreshHistory(), std::nullopt);
  ASSERT_EQ(station.History().size(), 2u);
  EXPECT_EQ(station.History()[0].Trace.Serial, "A0100");
  EXPECT_EQ(station.History()[0].Pass, false);
  EXPECT_EQ(station.History()[1].Trace.Serial, "A0099");
}

TEST_F(StationModel, ShowsTheLastFiftyRunsOfItsStore) {
  store::StationSettings settings = Settings();
  settings.LimitsPath.clear();
  {
    const auto db = store::OpenStore(store::ParseStoreTarget(settings.Store));
    for (int i = 0; i < 60; ++i) {
      store::SaveRun(*db, SampleRun("U" + std::to_string(i), "2026-03-02T10:00:" + std::to_string(10 + i / 10) +
                                                                 std::to_string(i % 10) + ".000Z"));
    }
  }
  store::StationModel station(settings, Local());
  EXPECT_EQ(station.RefreshHistory(), std::nullopt);
  ASSERT_EQ(station.History().size(), 50u);
  EXPECT_EQ(station.History().front().Trace.Serial, "U59");
  EXPECT_EQ(station.History().back().Trace.Serial, "U10");
}

TEST_F(StationModel, SaysWhyALimitsFileOrAStoreCanNotBeUsed) {
  WriteFile(dir_ / "limits.txt", "thd 0 1\n");
  store::StationSettings settings = Settings();
  store::StationModel station(settings, Local());
  EXPECT_FALSE(station.HasLimits());

  settings.LimitsPath = dir_ / "missing.txt";
  const std::optional<std::string> why = station.SetSettings(settings);
  ASSERT_TRUE(why);
  EXPECT_NE(why->find("missing.txt': No such file or directory"), std::string::npos) << *why;
  EXPECT_FALSE(station.HasLimits());

  // A store that can not be written: the run is judged and told, not lost silently.
  settings.Store = dir_ / "limits.txt" + "/results.sqlite";
  station.SetSettings(settings);
  const store::FinishedRun run = station.FinishRun(ThdReport(-90), Devices);
  EXPECT_FALSE(run.Stored);
  EXPECT_NE(run.StoreMessage, "");
  EXPECT_EQ(run.Pass, std::nullopt);
  EXPECT_NE(station.RefreshHistory(), std::nullopt);
}

TEST_F(StationModel, KeepsItsSettingsButNeverAPassword) {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir_.Path()));
  store::StationSettings settings = Settings();
  settings.Store = "postgresql://ana:s3cret@db.line/results";
  ASSERT_TRUE(store::WriteStationSettings(settings));
  const store::StationSettings back = store::ReadStationSettings();
  settings.Store = "postgresql://ana@db.line/results";
  EXPECT_EQ(back, settings);
  EXPECT_EQ(ReadFile(dir_ / "Mireldon/Brevanto.conf").find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace brevanto::test
