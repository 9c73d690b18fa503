// Speed of the engine's per-block work, with FFTW's single-precision real
// transform of the same two channels as the yardstick for CalcSpectrum.
// Goals: CalcSpectrum within 2x of FFTW; one sine block under 60 us; a tick
// with two analysed slots under 0.25 ms.
//
// The yardstick's plan is made once per process, before any benchmark, from
// wisdom saved beside the program (engine_bench.wisdom, or the file
// BREVANTO_FFTW_WISDOM names): planning by measurement picks between plans
// on timings that the machine's load moves, so each run and each
// repetition would otherwise race a different FFTW. The first run plans
// patiently and saves the wisdom; delete the file to plan again.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "EngineFixtures.h"
#include "engine/Defaults.h"
#include "engine/FastTransform.h"
#include "engine/Generator.h"
#include "engine/Measurements.h"
#include "engine/Spectrum.h"
#include "engine/Tick.h"

namespace brevanto {
namespace {

constexpr int FftPoints = 4096;

using test::NoiseBlock;

std::unique_ptr<SignalState> BenchState() {
  auto s = std::make_unique<SignalState>();
  ApplyEngineDefaults(*s);
  s->FreqL = 1000;
  s->FreqR = 3000;
  s->AnalysisL[2] = NoiseBlock(1);
  s->AnalysisR[2] = NoiseBlock(2);
  return s;
}

void BM_CalcSpectrum(benchmark::State& state) {
  auto s = BenchState();
  for (auto _ : state) {
    CalcSpectrum(*s, 2);
    benchmark::DoNotOptimize(s->SpecL[2].data());
  }
}
BENCHMARK(BM_CalcSpectrum);

// The spectra as CPUs without AVX-512 (arg 1) or without AVX2 (arg 2) make them.
void BM_SpectraOnNarrowerUnits(benchmark::State& state) {
  auto s = BenchState();
  const auto unit = static_cast<VectorUnit>(state.range(0));
  for (auto _ : state) {
    MagnitudeSpectra(s->AnalysisL[2], s->AnalysisR[2], SpectrumBinsConst, s->SpecL[2].data(), s->SpecR[2].data(), unit);
    benchmark::DoNotOptimize(s->SpecL[2].data());
  }
}
BENCHMARK(BM_SpectraOnNarrowerUnits)
    ->Arg(static_cast<int>(VectorUnit::UpToAvx2))
    ->Arg(static_cast<int>(VectorUnit::Baseline));

// The same job done by FFTW: both channels from 16-bit samples to scaled
// magnitudes of bins 0..1858, through the process's one plan.
class FftwJob {
 public:
  FftwJob() = default;
  FftwJob(const FftwJob&) = delete;
  FftwJob& operator=(const FftwJob&) = delete;
  ~FftwJob() {
    if (plan_ != nullptr) fftwf_destroy_plan(plan_);
    fftwf_free(out_);
    fftwf_free(in_);
  }

  // Plans from the wisdom file, or plans patiently and saves it there.
  // Returns how the plan was come by, for the report's first line.
  std::string Plan(const std::string& wisdom) {
    bool known = fftwf_import_wisdom_from_filename(wisdom.c_str()) != 0;
    plan_ = fftwf_plan_dft_r2c_1d(FftPoints, in_, out_, FFTW_PATIENT | (known ? FFTW_WISDOM_ONLY : 0));
    if (plan_ == nullptr && known) {
      // Wisdom from another FFTW or another machine: plan afresh.
      fftwf_forget_wisdom();
      plan_ = fftwf_plan_dft_r2c_1d(FftPoints, in_, out_, FFTW_PATIENT);
      known = false;
    }
    if (plan_ == nullptr) return "";
    if (known) return "from saved wisdom " + wisdom;
    if (fftwf_export_wisdom_to_filename(wisdom.c_str()) == 0)
      return "planned patiently (could not save " + wisdom + ")";
    return "planned patiently, saved to " + wisdom;
  }

  void Run(const Block& left, const Block& right, SpectrumRow& leftOut, SpectrumRow& rightOut) const {
    Channel(left, leftOut);
    Channel(right, rightOut);
  }

 private:
  void Channel(const Block& x, SpectrumRow& magnitudes) const {
    for (int n = 0; n < FftPoints; ++n) in_[n] = x[n + 1];
    fftwf_execute(plan_);
    for (int b = 0; b <= SpectrumBinsConst; ++b) {
      magnitudes[b] = 2.0f / FftPoints * std::sqrt(out_[b][0] * out_[b][0] + out_[b][1] * out_[b][1]);
    }
  }

  float* in_ = fftwf_alloc_real(FftPoints);
  fftwf_complex* out_ = fftwf_alloc_complex(FftPoints / 2 + 1);
  fftwf_plan plan_ = nullptr;
};

// Planned in main before the first benchmark runs.
FftwJob& Fftw() {
  static FftwJob job;
  return job;
}

void BM_FftwYardstick(benchmark::State& state) {
  auto s = BenchState();
  for (auto _ : state) {
    Fftw().Run(s->AnalysisL[2], s->AnalysisR[2], s->SpecL[2], s->SpecR[2]);
    benchmark::DoNotOptimize(s->SpecL[2].data());
  }
}
BENCHMARK(BM_FftwYardstick);

double ThreadCpuNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e9 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec);
}

// The two in turn, a short batch of each per iteration, so that both meet
// the same load and the same caches; the ratio comes from the CPU time of
// this thread alone. Each repetition prints its own ratio.
void BM_SpectrumOverFftw(benchmark::State& state) {
  constexpr int Batch = 8;
  auto s = BenchState();
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const double t0 = ThreadCpuNanos();
    for (int n = 0; n < Batch; ++n) {
      CalcSpectrum(*s, 2);
      benchmark::DoNotOptimize(s->SpecL[2].data());
    }
    const double t1 = ThreadCpuNanos();
    for (int n = 0; n < Batch; ++n) {
      Fftw().Run(s->AnalysisL[2], s->AnalysisR[2], s->SpecL[2], s->SpecR[2]);
      benchmark::DoNotOptimize(s->SpecL[2].data());
    }
    theirs += ThreadCpuNanos() - t1;
    ours += t1 - t0;
  }
  const double jobs = static_cast<double>(state.iterations()) * Batch;
  state.counters["CalcSpectrum_ns"] = ours / jobs;
  state.counters["FFTW_ns"] = theirs / jobs;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_SpectrumOverFftw)->Unit(benchmark::kMicrosecond);

// One stereo sine block, the phase running on as in a long run.
void BM_SineBlock(benchmark::State& state) {
  auto s = BenchState();
  s->FreqL = 997;
  for (auto _ : state) {
    GenerateSine(*s, 0);
    benchmark::DoNotOptimize(s->GenBuffer.data());
  }
}
BENCHMARK(BM_SineBlock)->Unit(benchmark::kMicrosecond);

void BM_CalcToneLevels(benchmark::State& state) {
  auto s = BenchState();
  for (auto _ : state) {
    CalcToneLevels(*s, 2, s->FreqL, s->FreqR);
    benchmark::DoNotOptimize(s->ToneAmpL[2]);
  }
}
BENCHMARK(BM_CalcToneLevels);

// A recording device that has capture buffer 0 of slot 2 full on every tick.
class EveryTickCapture : public CapturePort {
 public:
  BlockList FullCaptureBuffers(const DeviceState&, int slot) override {
    BlockList full;
    if (slot == 2) full.Add(0);
    return full;
  }
  void QueueCaptureBuffer(DeviceState&, int, int) override {}
};

// The generator's block and a captured block analysed in one tick.
void BM_TickTwoSlots(benchmark::State& state) {
  auto s = BenchState();
  s->RecDeviceOpen[2] = true;
  s->AveragingOn = true;
  const Block noise = NoiseBlock(3);
  for (int i = 0; i < BlockSamplesConst; ++i) s->CaptureBuffers[2][i] = noise[i % BlockFramesConst];
  EveryTickCapture capture;
  const TickPorts ports{nullptr, &capture, nullptr};
  for (auto _ : state) {
    s->TickPhase = 0;
    TickProc(*s, ports);
    benchmark::DoNotOptimize(s->SpecL[2].data());
  }
}
BENCHMARK(BM_TickTwoSlots)->Unit(benchmark::kMicrosecond);

// Prints the benchmarks as usual and then the CalcSpectrum/FFTW ratio of
// the interleaved benchmark: of its single run, or each repetition's and
// their median.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_name.function_name != "BM_SpectrumOverFftw") continue;
      const auto ratio = run.counters.find("ratio");
      if (ratio == run.counters.end()) continue;
      if (run.run_type == Run::RT_Iteration) {
        each_.push_back(ratio->second.value);
      } else if (run.aggregate_name == "median") {
        median_ = ratio->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    if (each_.empty()) return;
    std::string line = "CalcSpectrum / FFTW, same plan, interleaved:";
    for (double r : each_) line += " " + Fixed(r) + "x";
    if (each_.size() > 1 && median_ > 0) line += "; median " + Fixed(median_) + "x";
    std::printf("%s (goal: at most 2x)\n", line.c_str());
  }

 private:
  static std::string Fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
  }
  std::vector<double> each_;
  double median_ = 0;
};

// Beside the program unless the environment names another file.
std::string WisdomFile() {
  if (const char* named = std::getenv("BREVANTO_FFTW_WISDOM"); named != nullptr && *named != '\0') return named;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "engine_bench.wisdom";
  return (self.parent_path() / "engine_bench.wisdom").string();
}

}  // namespace
}  // namespace brevanto

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::string plan = brevanto::Fftw().Plan(brevanto::WisdomFile());
  if (plan.empty()) {
    std::fprintf(stderr, "engine_bench: FFTW made no plan\n");
    return 1;
  }
  std::printf("FFTW plan: %s\n", plan.c_str());
  brevanto::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
