#pragma once
// Helpers of the store's tests: a store of one test's own (an SQLite file
// in a scratch folder, or a fresh database on the PostgreSQL server that
// BREVANTO_TEST_POSTGRES names), sample runs, and an environment variable
// set or unset for one test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

#include "FileBytes.h"
#include "TempDir.h"
#include "store/Database.h"
#include "store/RunRecord.h"
#include "store/RunStore.h"
#include "store/StoreTarget.h"

namespace brevanto::store {

// For the parameterised tests' names in ctest's list.
inline void PrintTo(StoreKind kind, std::ostream* os) { *os << (kind == StoreKind::Sqlite ? "Sqlite" : "Postgres"); }

}  // namespace brevanto::store

namespace brevanto::test {

class ScopedVariable {
 public:
  // nullopt unsets it.
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A time zone for one test, in force at once and gone again afterwards.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    zone_.emplace("TZ", zone);
    tzset();
  }
  ~ScopedZone() {
    zone_.reset();
    tzset();
  }
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

 private:
  std::optional<ScopedVariable> zone_;
};

// "postgresql://USER@HOST:PORT" of a server the tests may make databases
// on, or none: then the PostgreSQL cases are skipped.
inline std::optional<std::string> TestServer() {
  const char* url = std::getenv("BREVANTO_TEST_POSTGRES");
  if (!url || !*url) return std::nullopt;
  return std::string(url);
}

// A store for one test, gone afterwards.
class ScratchStore {
 public:
  explicit ScratchStore(store::StoreKind kind) : kind_(kind) {
    if (kind == store::StoreKind::Sqlite) {
      target_ = store::ParseStoreTarget(dir_ / "results.sqlite");
      return;
    }
    const std::string server = *TestServer();
    database_ = "brevanto_test_" + store::NewRunId().substr(0, 8);
    // A name made here, not typed: CREATE DATABASE takes no parameters.
    store::OpenPostgres(server + "/postgres", server)->Execute("CREATE DATABASE " + database_);
    target_ = store::ParseStoreTarget(server + "/" + database_);
  }
  ~ScratchStore() {
    if (kind_ != store::StoreKind::Postgres) return;
    try {
      store::OpenPostgres(*TestServer() + "/postgres", "")->Execute("DROP DATABASE " + database_ + " WITH (FORCE)");
    } catch (const store::StoreError&) {
    }
  }
  ScratchStore(const ScratchStore&) = delete;
  ScratchStore& operator=(const ScratchStore&) = delete;

  const store::StoreTarget& Target() const { return target_; }
  std::unique_ptr<store::Database> Open() const { return store::OpenStore(target_); }
  const TempDir& Dir() const { return dir_; }

 private:
  store::StoreKind kind_;
  TempDir dir_;
  std::string database_;
  store::StoreTarget target_;
};

inline std::string KindName(store::StoreKind kind) { return kind == store::StoreKind::Sqlite ? "Sqlite" : "Postgres"; }

// Skips a PostgreSQL case when no server is given.
#define SKIP_WITHOUT_SERVER(kind)                                                        \
  if ((kind) == store::StoreKind::Postgres && !TestServer()) {                           \
    GTEST_SKIP() << "BREVANTO_TEST_POSTGRES names no PostgreSQL server to test against"; \
  }

// A run as a report makes it, with a figure of each kind (inside, outside
// and without limits, one not finite), two curves and a warning.
inline store::RunRecord SampleRun(const std::string& serial, const std::string& time,
                                  std::optional<bool> pass = std::nullopt) {
  store::RunRecord run;
  run.Id = store::NewRunId();
  run.Time = time;
  run.Command = "report";
  run.Trace = {serial, "Ana Müller", "L7", "bench-2"};
  run.ProgramVersion = "2.0";
  run.PlaybackDevice = "Virtual Output";
  run.RecordingDevice = "Virtual Loopback";
  run.Format = store::StandardFormatText();
  run.Pass = pass;
  if (pass) {
    run.LimitsText = "thd_db -200 -90\n";
    run.LimitsSha256 = std::string(64, 'a');
  }
  run.ExitStatus = pass == false ? 3 : 0;
  run.Figures = {{"thdn_db_left", -85.84286683188, "dB", "very good", pass ? std::optional(*pass) : std::nullopt},
                 {"thdn_db_right", -85.1, "dB", "very good", std::nullopt},
                 {"noise_left", -94.3, "dBFS(A)", "very good", true},
                 {"glitches_left", std::nullopt, "", "", std::nullopt}};
  run.Curves = {{"response", "left", "dB", {{20, -0.25}, {1000, 0}, {15000.5, -0.1234567890123}}},
                {"response", "right", "dB", {}}};
  run.Warnings = {"the right channel clips"};
  return run;
}

}  // namespace brevanto::test
