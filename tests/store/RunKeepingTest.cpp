// Nothing lost: a run the server can not take waits in the station's own
// store and goes with the next run the server takes, or when asked; sent
// twice, it is still one run.

#include <gtest/gtest.h>

#include <filesystem>

#include "StoreTestSupport.h"
#include "store/RunKeeping.h"

namespace brevanto::test {
namespace {

// Nothing listens on port 1: the connection is refused at once.
const std::string AwayServer = "postgresql://brevanto:s3cret@127.0.0.1:1/line";

class RunKeeping : public ::testing::Test {
 protected:
  store::StoreTarget Local() const { return store::ParseStoreTarget(dir_ / "data/brevanto/results.sqlite"); }
  std::vector<std::string> Waiting(const store::StoreTarget& server) const {
    return store::UnsentRuns(*store::OpenStore(Local()), server.Key);
  }

  TempDir dir_;
};

TEST_F(RunKeeping, KeepsARunTheServerCanNotTakeInTheLocalStore) {
  const store::StoreTarget away = store::ParseStoreTarget(AwayServer);
  const store::RunRecord run = SampleRun("A0001", store::UtcNow(), true);
  const store::KeptRun kept = store::KeepRun(away, run, Local());
  EXPECT_TRUE(kept.Unsent);
  EXPECT_NE(kept.Trouble.find("can not reach the store postgresql://brevanto:***@127.0.0.1:1/line"), std::string::npos)
      << kept.Trouble;
  EXPECT_EQ(kept.Trouble.find("s3cret"), std::string::npos);

  EXPECT_EQ(*store::LoadRun(*store::OpenStore(Local()), run.Id), run);
  // Listed for the server by its URL without the password, which is kept nowhere.
  EXPECT_EQ(Waiting(away), std::vector<std::string>{run.Id});
  EXPECT_EQ((ReadFile(Local().Address) + ReadFile(Local().Address + "-wal")).find("s3cret"), std::string::npos);

  // Still away: the run stays listed.
  const store::SendResult sent = store::SendUnsent(away, Local());
  EXPECT_EQ(sent.Sent, 0);
  EXPECT_EQ(sent.Left, 1);
  EXPECT_NE(sent.Trouble, "");
  EXPECT_EQ(Waiting(away), std::vector<std::string>{run.Id});
}

TEST_F(RunKeeping, SendsNothingAndMakesNoFileWhenNothingWasKeptBack) {
  const store::SendResult sent = store::SendUnsent(store::ParseStoreTarget(AwayServer), Local());
  EXPECT_EQ(sent.Sent + sent.Left, 0);
  EXPECT_EQ(sent.Trouble, "");
  EXPECT_FALSE(std::filesystem::exists(Local().Address));
}

TEST_F(RunKeeping, FailsWhenTheRunCanBeKeptNowhere) {
  // The local store's folder would have to be made inside a file.
  WriteFile(dir_ / "data", "a file, not a folder");
  try {
    store::KeepRun(store::ParseStoreTarget(AwayServer), SampleRun("A0001", store::UtcNow()), Local());
    FAIL() << "the run was lost without a word";
  } catch (const store::StoreError& e) {
    const std::string why = e.what();
    EXPECT_NE(why.find("can not reach the store"), std::string::npos) << why;
    EXPECT_NE(why.find("nor could the run be kept in " + Local().Address), std::string::npos) << why;
  }
  // An SQLite store has no other place to go to.
  EXPECT_THROW(store::KeepRun(Local(), SampleRun("A0002", store::UtcNow()), Local()), store::StoreError);
}

// With a server: runs kept back while it was away (by their server's URL,
// as KeepRun keeps them) go along with the next run it takes, and a run
// that reaches it twice is one run.
TEST_F(RunKeeping, SendsWhatWasKeptBackWithTheNextRunAndKeepsEachOnce) {
  SKIP_WITHOUT_SERVER(store::StoreKind::Postgres);
  ScratchStore server(store::StoreKind::Postgres);
  const store::RunRecord early = SampleRun("B1", "2026-03-02T10:00:00.000Z");
  const store::RunRecord both = SampleRun("B2", "2026-03-02T10:01:00.000Z");
  store::KeepUnsent(*store::OpenStore(Local()), early, server.Target().Key);
  store::KeepUnsent(*store::OpenStore(Local()), both, server.Target().Key);
  // B2 reached the server after all (its answer was lost on the way).
  store::SaveRun(*server.Open(), both);

  const store::RunRecord next = SampleRun("B3", "2026-03-02T10:02:00.000Z", true);
  const store::KeptRun kept = store::KeepRun(server.Target(), next, Local());
  EXPECT_FALSE(kept.Unsent);
  EXPECT_EQ(kept.Earlier.Sent, 2);
  EXPECT_EQ(kept.Earlier.Trouble, "");
  EXPECT_EQ(Waiting(server.Target()), std::vector<std::string>{});

  std::vector<std::string> serials;
  for (const auto& run : store::History(*server.Open(), {"", "", false, 0})) serials.push_back(run.Trace.Serial);
  EXPECT_EQ(serials, (std::vector<std::string>{"B3", "B2", "B1"}));
  EXPECT_EQ(*store::LoadRun(*server.Open(), early.Id), early);
  EXPECT_EQ(store::SendUnsent(server.Target(), Local()).Sent, 0);
}

}  // namespace
}  // namespace brevanto::test
