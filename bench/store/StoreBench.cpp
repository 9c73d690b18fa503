// Speed of the results store. Goals: keeping one run (opening the store,
// as a command does, and saving a whole report: 40 figures, 12 curves of
// about 3300 points, warnings) under 50 ms, and `history` over a store of
// 10,000 runs (the newest 50, as the command lists them by default, printed
// as JSON) under 200 ms. On an SQLite file always; on PostgreSQL when
// BREVANTO_BENCH_POSTGRES names a server the benchmark may make a database
// on ("postgresql://USER@HOST:PORT"; scripts/store-bench.sh starts one).
//
// The 10,000 runs carry every figure but no curves: history never reads the
// curves' table, and 10,000 runs with curves would fill 750 MB.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "ReportFixture.h"
#include "cli/CommandLine.h"
#include "report/ReportAnalysis.h"
#include "store/RunKeeping.h"
#include "store/RunStore.h"

namespace brevanto {
namespace {

constexpr int HistoryRuns = 10000;

const store::RunRecord& WholeRun() {
  static const store::RunRecord run = [] {
    const report::Report r =
        report::Analyze(test::TheStimulus(), test::RunLoop(test::DefaultCable(), test::TheStimulus()));
    const std::string limits = "thd_db -200 -80\nnoise -200 -85\nresponse_minus -1 0\n";
    return store::ReportRun(r, {"Virtual Output", "Virtual Loopback", "", {"A0001", "ana", "L7", "bench-1"}},
                            store::LimitsFile{limits, report::ParseLimits(limits)}, 0);
  }();
  return run;
}

std::string ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "brevanto-store-bench-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

// A database of the benchmark's own on the server, dropped at the end.
class ServerDatabase {
 public:
  explicit ServerDatabase(std::string server) : server_(std::move(server)) {
    store::OpenPostgres(server_ + "/postgres", server_)->Execute("CREATE DATABASE " + name_);
  }
  ~ServerDatabase() {
    store::OpenPostgres(server_ + "/postgres", server_)->Execute("DROP DATABASE " + name_ + " WITH (FORCE)");
  }
  std::string Url() const { return server_ + "/" + name_; }

 private:
  std::string server_;
  std::string name_ = "brevanto_bench_" + store::NewRunId().substr(0, 8);
};

// A store holding `runs` runs a minute apart, one in ten outside its limits.
// (The benchmarks that keep runs add theirs to the same store, as newer ones.)
void Fill(const store::StoreTarget& target, int runs) {
  const auto db = store::OpenStore(target);
  store::RunRecord run = WholeRun();
  run.Curves.clear();
  for (int i = 0; i < runs; ++i) {
    run.Id = store::NewRunId();
    run.Trace.Serial = "A" + std::to_string(10000 + i);
    char time[40];
    std::snprintf(time, sizeof time, "2026-01-%02dT%02d:%02d:00.000Z", 1 + i / 1440, i / 60 % 24, i % 60);
    run.Time = time;
    run.Pass = i % 10 != 0;
    run.ExitStatus = *run.Pass ? 0 : 3;
    store::SaveRun(*db, run);
  }
}

// Filled on first use, so that a run of the other benchmarks alone
// (--benchmark_filter) does not wait for it.
void FillOnce(const std::string& url) {
  static std::set<std::string> filled;
  if (filled.insert(url).second) Fill(store::ParseStoreTarget(url), HistoryRuns);
}

void KeepRun(benchmark::State& state, const store::StoreTarget& target) {
  store::RunRecord run = WholeRun();
  for (auto _ : state) {
    run.Id = store::NewRunId();
    store::KeepRun(target, run);
  }
}

// Opening alone: connecting, and the schema's version read.
void OpenStore(benchmark::State& state, const store::StoreTarget& target) {
  for (auto _ : state) benchmark::DoNotOptimize(store::OpenStore(target));
}

// Saving on a connection already open: what keeping costs without opening.
void SaveRun(benchmark::State& state, const store::StoreTarget& target) {
  const auto db = store::OpenStore(target);
  store::RunRecord run = WholeRun();
  for (auto _ : state) {
    run.Id = store::NewRunId();
    store::SaveRun(*db, run);
  }
}

// history as the command runs it, standard output taken into a string.
void History(benchmark::State& state, const std::string& store, std::vector<std::string> options) {
  FillOnce(store);
  std::vector<std::string> args = {"history", "--store", store};
  args.insert(args.end(), options.begin(), options.end());
  for (auto _ : state) {
    std::ostringstream out, err;
    if (RunCommandLine(args, out, err) != 0) state.SkipWithError(err.str().c_str());
    benchmark::DoNotOptimize(out.str());
  }
}

void Register(const std::string& kind, const std::string& url) {
  const store::StoreTarget target = store::ParseStoreTarget(url);
  benchmark::RegisterBenchmark(("BM_KeepOneRun/" + kind).c_str(), KeepRun, target)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("BM_OpenStore/" + kind).c_str(), OpenStore, target)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("BM_SaveOneRunConnected/" + kind).c_str(), SaveRun, target)
      ->Unit(benchmark::kMillisecond);
  for (const auto& [name, options] :
       std::vector<std::pair<std::string, std::vector<std::string>>>{{"Newest50Json", {"--json"}},
                                                                     {"Newest50Text", {}},
                                                                     {"Failed50Json", {"--failed", "--json"}},
                                                                     {"OneUnitJson", {"--serial", "A15000", "--json"}},
                                                                     {"All10000Json", {"--limit", "0", "--json"}}}) {
    benchmark::RegisterBenchmark(("BM_History" + name + "/" + kind).c_str(), History, url, options)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace
}  // namespace brevanto

int main(int argc, char** argv) {
  using namespace brevanto;
  benchmark::Initialize(&argc, argv);
  // The runs kept back for a server would go to the user's own store.
  setenv("XDG_DATA_HOME", ScratchFolder().c_str(), 1);
  Register("Sqlite", ScratchFolder() + "/history.sqlite");

  std::unique_ptr<ServerDatabase> server;
  if (const char* url = std::getenv("BREVANTO_BENCH_POSTGRES"); url && *url) {
    server = std::make_unique<ServerDatabase>(url);
    Register("Postgres", server->Url());
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(ScratchFolder());
  return 0;
}
