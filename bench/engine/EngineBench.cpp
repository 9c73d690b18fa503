// Speed of the engine's per-block work, with FFTW's single-precision real
// transform of the same two channels as the yardstick for CalcSpectrum.
// Goals: CalcSpectrum within 3x of FFTW; one sine block under 60 us; a tick
// with two analysed slots under 0.25 ms.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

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
// magnitudes of bins 0..1858.
void BM_FftwYardstick(benchmark::State& state) {
  auto s = BenchState();
  float* in = fftwf_alloc_real(FftPoints);
  fftwf_complex* out = fftwf_alloc_complex(FftPoints / 2 + 1);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(FftPoints, in, out, FFTW_MEASURE);
  auto channel = [&](const Block& x, SpectrumRow& magnitudes) {
    for (int n = 0; n < FftPoints; ++n) in[n] = x[n + 1];
    fftwf_execute(plan);
    for (int b = 0; b <= SpectrumBinsConst; ++b) {
      magnitudes[b] = 2.0f / FftPoints * std::sqrt(out[b][0] * out[b][0] + out[b][1] * out[b][1]);
    }
  };
  for (auto _ : state) {
    channel(s->AnalysisL[2], s->SpecL[2]);
    channel(s->AnalysisR[2], s->SpecR[2]);
    benchmark::DoNotOptimize(s->SpecL[2].data());
  }
  fftwf_destroy_plan(plan);
  fftwf_free(out);
  fftwf_free(in);
}
BENCHMARK(BM_FftwYardstick);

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

// Prints the benchmarks as usual and then the CalcSpectrum/FFTW ratio, on
// CPU time: the machine may be shared.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Single runs, or the median when repeated.
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        nanos_[run.run_name.str()] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    const auto ours = nanos_.find("BM_CalcSpectrum"), fftw = nanos_.find("BM_FftwYardstick");
    if (ours == nanos_.end() || fftw == nanos_.end() || fftw->second <= 0) return;
    std::printf("CalcSpectrum / FFTW: %.2fx (goal: at most 3x)\n", ours->second / fftw->second);
  }

 private:
  std::map<std::string, double> nanos_;
};

}  // namespace
}  // namespace brevanto

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  brevanto::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
