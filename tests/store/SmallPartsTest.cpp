// The store's small parts: where a store is and how it is shown, the next
// serial number, and times as typed and as stored.

#include <gtest/gtest.h>

#include <ctime>

#include "StoreTestSupport.h"
#include "store/SerialNumber.h"
#include "store/StoreTime.h"

namespace brevanto::test {
namespace {

struct TargetCase {
  std::string Text;
  store::StoreKind Kind;
  std::string Address, Shown, Key;
};

TEST(StoreTarget, ReadsUrlsAndPathsAndNeverShowsAPassword) {
  using store::StoreKind;
  const TargetCase cases[] = {
      {"postgresql://ana@db.line:5432/results", StoreKind::Postgres, "postgresql://ana@db.line:5432/results",
       "postgresql://ana@db.line:5432/results", "postgresql://ana@db.line:5432/results"},
      {"postgres://ana:s3cret@db:5432/results", StoreKind::Postgres, "postgres://ana:s3cret@db:5432/results",
       "postgres://ana:***@db:5432/results", "postgresql://ana@db:5432/results"},
      // An '@' the user did not escape belongs to the password all the same.
      {"postgresql://ana:p@ss@db/results", StoreKind::Postgres, "postgresql://ana:p@ss@db/results",
       "postgresql://ana:***@db/results", "postgresql://ana@db/results"},
      {"postgresql://db/results?password=s3cret&sslmode=require", StoreKind::Postgres,
       "postgresql://db/results?password=s3cret&sslmode=require",
       "postgresql://db/results?password=***&sslmode=require", "postgresql://db/results?sslmode=require"},
      {"postgresql://db/results?sslmode=require&password=s3cret", StoreKind::Postgres,
       "postgresql://db/results?sslmode=require&password=s3cret",
       "postgresql://db/results?sslmode=require&password=***", "postgresql://db/results?sslmode=require"},
      {"/var/lib/line.sqlite", StoreKind::Sqlite, "/var/lib/line.sqlite", "/var/lib/line.sqlite",
       "/var/lib/line.sqlite"},
      {"sqlite:///var/lib/line.sqlite", StoreKind::Sqlite, "/var/lib/line.sqlite", "/var/lib/line.sqlite",
       "/var/lib/line.sqlite"},
      {"sqlite:line.sqlite", StoreKind::Sqlite, "line.sqlite", "line.sqlite", "line.sqlite"},
  };
  for (const TargetCase& c : cases) {
    const store::StoreTarget t = store::ParseStoreTarget(c.Text);
    EXPECT_EQ(t.Kind, c.Kind) << c.Text;
    EXPECT_EQ(t.Address, c.Address) << c.Text;
    EXPECT_EQ(t.Shown, c.Shown) << c.Text;
    EXPECT_EQ(t.Key, c.Key) << c.Text;
    EXPECT_EQ(store::HoldsPassword(c.Text),
              c.Text.find("s3cret") != std::string::npos || c.Text.find("p@ss") != std::string::npos)
        << c.Text;
  }
}

TEST(StoreTarget, RefusesWhatIsNoStoreWithoutRepeatingAPassword) {
  for (const std::string& text :
       std::vector<std::string>{"mysql://db/results", "sqlite:", "postgresql://db/results?no_such_setting=1",
                                "postgresql://ana:s3cret@db/results?no_such_setting=1"}) {
    try {
      store::ParseStoreTarget(text);
      ADD_FAILURE() << text << " was taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
    }
  }
}

TEST(StoreTarget, FindsTheUsersOwnStoreAndTheOneAskedFor) {
  const ScopedVariable home("HOME", "/home/ana");
  {
    const ScopedVariable data("XDG_DATA_HOME", "/data/ana");
    EXPECT_EQ(store::DefaultStorePath(), "/data/ana/brevanto/results.sqlite");
  }
  for (const std::optional<std::string>& ignored :
       {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("relative/data")}) {
    const ScopedVariable data("XDG_DATA_HOME", ignored);
    EXPECT_EQ(store::DefaultStorePath(), "/home/ana/.local/share/brevanto/results.sqlite");
  }
  const ScopedVariable data("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(store::ChooseStore("/tmp/given.sqlite", "postgresql://db/line").Address, "/tmp/given.sqlite");
  EXPECT_EQ(store::ChooseStore("", "postgresql://db/line").Address, "postgresql://db/line");
  EXPECT_EQ(store::ChooseStore("", nullptr).Address, "/home/ana/.local/share/brevanto/results.sqlite");
  EXPECT_EQ(store::ChooseStore("", "").Address, "/home/ana/.local/share/brevanto/results.sqlite");
}

TEST(SerialNumber, CountsTheLastNumberUpKeepingItsWidth) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"A0099", "A0100"},  {"A0100", "A0101"}, {"SN-9", "SN-10"},      {"99", "100"},      {"B12-007x", "B12-008x"},
      {"Z999z", "Z1000z"}, {"0", "1"},         {"unit", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [serial, next] : cases) EXPECT_EQ(store::NextSerial(serial), next) << serial;
}

class StoreTime : public ::testing::Test {
 protected:
  // Central European time: UTC+1, and UTC+2 from the last Sunday of March.
  ScopedZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

TEST_F(StoreTime, ReadsATypedDateAsLocalTimeUnlessItSaysUtc) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"2026-03-02", "2026-03-01T23:00:00.000Z"},
      {"2026-07-01 12:30", "2026-07-01T10:30:00.000Z"},
      {"2026-07-01T12:30:15", "2026-07-01T10:30:15.000Z"},
      {"2026-07-01T12:30Z", "2026-07-01T12:30:00.000Z"},
      {"2026-03-02Z", "2026-03-02T00:00:00.000Z"},
      {"2024-02-29", "2024-02-28T23:00:00.000Z"},
      {"2026-02-29", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-03-02 25:00", std::nullopt},
      {"2026-3-2", std::nullopt},
      {"yesterday", std::nullopt},
      {"2026-03-02 12:00 and more", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [typed, utc] : cases) EXPECT_EQ(store::UtcFromTyped(typed), utc) << typed;
}

TEST_F(StoreTime, ShowsAStoredTimeInLocalTime) {
  EXPECT_EQ(store::LocalTimeText("2026-07-01T10:30:15.123Z"), "2026-07-01 12:30:15");
  EXPECT_EQ(store::LocalTimeText("2026-01-01T23:59:59.000Z"), "2026-01-02 00:59:59");
  EXPECT_EQ(store::LocalTimeText("not a time"), "not a time");
}

}  // namespace
}  // namespace brevanto::test
