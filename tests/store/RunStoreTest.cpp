// Runs saved and read back, once per id, listed newest first, by several
// stations at once: on SQLite, and on PostgreSQL when a server is given.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "StoreTestSupport.h"

namespace brevanto::test {
namespace {

using store::StoreKind;

class RunStore : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_SERVER(GetParam());
    scratch_.emplace(GetParam());
    db_ = scratch_->Open();
  }

  std::vector<std::string> Serials(const store::HistoryQuery& query) {
    std::vector<std::string> serials;
    for (const store::HistoryRun& run : store::History(*db_, query)) serials.push_back(run.Trace.Serial);
    return serials;
  }

  std::optional<ScratchStore> scratch_;
  std::unique_ptr<store::Database> db_;
};

TEST_P(RunStore, SavesARunAndReadsItBackWhole) {
  store::RunRecord run = SampleRun("A0001", "2026-03-02T10:00:00.000Z", false);
  run.PlaybackDevice = store::ValidText("card \xff\xfe");
  ASSERT_TRUE(store::SaveRun(*db_, run));
  const std::optional<store::RunRecord> back = store::LoadRun(*db_, run.Id);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, run);

  // Without limits the verdict is null, not false.
  const store::RunRecord plain = SampleRun("A0002", "2026-03-02T10:01:00.000Z");
  ASSERT_TRUE(store::SaveRun(*db_, plain));
  EXPECT_EQ(*store::LoadRun(*db_, plain.Id), plain);
  EXPECT_EQ(store::LoadRun(*db_, "no-such-id"), std::nullopt);
}

TEST_P(RunStore, KeepsARunSentTwiceOnce) {
  const store::RunRecord run = SampleRun("A0001", "2026-03-02T10:00:00.000Z", true);
  ASSERT_TRUE(store::SaveRun(*db_, run));
  store::RunRecord again = run;
  again.Trace.Serial = "changed on the way";
  EXPECT_FALSE(store::SaveRun(*db_, again));
  EXPECT_EQ(*store::LoadRun(*db_, run.Id), run);
  EXPECT_EQ(Serials({}), std::vector<std::string>{"A0001"});
}

// A connection that fails on one statement, as a server going away half
// way through would.
class FailingOn final : public store::Database {
 public:
  FailingOn(store::Database& db, std::string fragment) : db_(db), fragment_(std::move(fragment)) {}
  std::vector<store::Row> Query(const std::string& sql, const std::vector<store::Value>& params) override {
    return db_.Query(sql, params);
  }
  int64_t Execute(const std::string& sql, const std::vector<store::Value>& params) override {
    if (sql.find(fragment_) != std::string::npos) throw store::StoreError("the connection broke");
    return db_.Execute(sql, params);
  }
  void BeginWrite() override { db_.BeginWrite(); }
  void LockSchema() override { db_.LockSchema(); }

 private:
  store::Database& db_;
  std::string fragment_;
};

TEST_P(RunStore, SavesNothingOfARunThatFailsHalfWay) {
  const store::RunRecord run = SampleRun("A0001", "2026-03-02T10:00:00.000Z");
  FailingOn failing(*db_, "INSERT INTO curves");
  EXPECT_THROW(store::SaveRun(failing, run), store::StoreError);
  EXPECT_EQ(store::LoadRun(*db_, run.Id), std::nullopt);
  // Nothing of the failed transaction is left open: the run saves whole now.
  ASSERT_TRUE(store::SaveRun(*db_, run));
  EXPECT_EQ(*store::LoadRun(*db_, run.Id), run);
}

TEST_P(RunStore, RunsSeveralStatementsAllOrNone) {
  const std::string insert = "INSERT INTO schema_version (version, applied_utc) VALUES ($1, $2)";
  // The second breaks NOT NULL: the first, which went through, is undone too.
  EXPECT_THROW(db_->ExecuteAtomically({{insert, {int64_t{900}, "now"}}, {insert, {int64_t{901}, store::Value{}}}}),
               store::StoreError);
  const std::string count = "SELECT COUNT(*) FROM schema_version WHERE version >= 900";
  EXPECT_EQ(db_->Query(count)[0].Int(0), 0);
  // And the connection goes on.
  EXPECT_EQ(db_->ExecuteAtomically({{insert, {int64_t{900}, "now"}}, {insert, {int64_t{901}, "now"}}}),
            (std::vector<int64_t>{1, 1}));
  EXPECT_EQ(db_->Query(count)[0].Int(0), 2);
}

struct HistoryCase {
  const char* Name;
  store::HistoryQuery Query;
  std::vector<std::string> Serials;
};

TEST_P(RunStore, ListsTheRunsNewestFirstAsAsked) {
  // Saved out of order; U2 failed its limits, U3 failed outright.
  store::RunRecord failedOutright = SampleRun("U3", "2026-03-03T08:00:00.000Z");
  failedOutright.ExitStatus = 1;
  for (const store::RunRecord& run :
       {SampleRun("U2", "2026-03-02T09:00:00.000Z", false), SampleRun("U1", "2026-03-01T09:00:00.000Z", true),
        failedOutright, SampleRun("U2", "2026-03-04T09:00:00.000Z", true),
        SampleRun("U4", "2026-03-04T10:00:00.000Z", std::nullopt)}) {
    ASSERT_TRUE(store::SaveRun(*db_, run));
  }
  const auto query = [](const char* serial, const char* since, bool failed, int64_t limit) {
    return store::HistoryQuery{serial, since, failed, limit};
  };
  const HistoryCase cases[] = {
      {"all", query("", "", false, 0), {"U4", "U2", "U3", "U2", "U1"}},
      {"newest two", query("", "", false, 2), {"U4", "U2"}},
      {"one unit", query("U2", "", false, 0), {"U2", "U2"}},
      {"since a time", query("", "2026-03-03T08:00:00.000Z", false, 0), {"U4", "U2", "U3"}},
      {"failed", query("", "", true, 0), {"U3", "U2"}},
      {"failed unit", query("U2", "", true, 0), {"U2"}},
      {"none", query("U9", "", false, 0), {}},
  };
  for (const HistoryCase& c : cases) EXPECT_EQ(Serials(c.Query), c.Serials) << c.Name;

  const std::vector<store::HistoryRun> failed = store::History(*db_, query("U2", "", true, 0));
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].Pass, false);
  EXPECT_EQ(failed[0].Trace.Operator, "Ana Müller");
  EXPECT_EQ(failed[0].Outside, std::vector<std::string>{"thdn_db_left"});
  ASSERT_EQ(failed[0].Figures.size(), 4u);
  EXPECT_EQ(failed[0].Figures[0].first, "thdn_db_left");
  EXPECT_EQ(failed[0].Figures[0].second, -85.84286683188);
  EXPECT_EQ(failed[0].Figures[3].second, std::nullopt);
}

// Four stations store at once, each on a connection of its own, into a
// store none of them has made yet: every run arrives, each once.
TEST_P(RunStore, FourStationsStoringAtOnceLoseNothing) {
  ScratchStore fresh(GetParam());
  constexpr int Stations = 4, RunsEach = 25;
  std::vector<std::thread> stations;
  std::vector<std::string> failures(Stations);
  for (int s = 0; s < Stations; ++s) {
    stations.emplace_back([&fresh, &failures, s] {
      try {
        const auto db = fresh.Open();
        for (int i = 0; i < RunsEach; ++i) {
          store::SaveRun(*db, SampleRun("S" + std::to_string(s) + "-" + std::to_string(i), store::UtcNow()));
        }
      } catch (const std::exception& e) {
        failures[static_cast<size_t>(s)] = e.what();
      }
    });
  }
  for (std::thread& t : stations) t.join();
  for (const std::string& f : failures) EXPECT_EQ(f, "");
  const std::vector<store::HistoryRun> all = store::History(*fresh.Open(), {"", "", false, 0});
  std::set<std::string> serials;
  for (const store::HistoryRun& run : all) serials.insert(run.Trace.Serial);
  EXPECT_EQ(all.size(), static_cast<size_t>(Stations * RunsEach));
  EXPECT_EQ(serials.size(), static_cast<size_t>(Stations * RunsEach));
}

// Stations that open a new SQLite file at the same moment each get it:
// switching it to write-ahead logging once found them all asking together,
// and all but one were told "database is locked" at once.
TEST(SqliteStore, StationsOpeningANewFileTogetherAllGetIt) {
  constexpr int Stations = 4, Rounds = 60;
  int refused = 0;
  for (int round = 0; round < Rounds; ++round) {
    TempDir dir;
    const std::string path = dir / "line.sqlite";
    std::atomic<int> waiting{Stations};
    std::atomic<int> failed{0};
    std::vector<std::thread> stations;
    for (int s = 0; s < Stations; ++s) {
      stations.emplace_back([&] {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) std::this_thread::yield();
        try {
          store::OpenSqlite(path);
        } catch (const store::StoreError&) {
          failed.fetch_add(1);
        }
      });
    }
    for (std::thread& t : stations) t.join();
    refused += failed.load();
  }
  EXPECT_EQ(refused, 0);
}

TEST_P(RunStore, MakesItsSchemaOnceAndLeavesANewerOneAlone) {
  scratch_->Open();
  const std::vector<store::Row> versions = db_->Query("SELECT version FROM schema_version");
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0].Int(0), store::LatestSchemaVersion());

  db_->Execute("INSERT INTO schema_version (version, applied_utc) VALUES ($1, $2)",
               {int64_t{store::LatestSchemaVersion() + 1}, store::UtcNow()});
  try {
    scratch_->Open();
    FAIL() << "a store of a newer schema was opened";
  } catch (const store::StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("newer Brevanto"), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Store, RunStore, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& row) { return KindName(row.param); });

}  // namespace
}  // namespace brevanto::test
