// Cost of the virtual devices per 100 ms block of device time, so the tick's
// share of it can be judged against its 20 ms budget.

#include <benchmark/benchmark.h>

#include <array>

#include "audio/VirtualDevices.h"

namespace brevanto {
namespace {

void BM_VirtualBlock(benchmark::State& state) {
  SimClock clock;
  VirtualDeviceLayer layer(clock, VirtualConfig{});
  auto output = layer.OpenPlayback(0, StandardWaveFormat()).Device;
  auto input = layer.OpenCapture(static_cast<int>(state.range(0)), StandardWaveFormat()).Device;
  std::array<int16_t, BlockSamplesConst> played{}, captured{};
  for (size_t i = 0; i < played.size(); ++i) played[i] = static_cast<int16_t>(i * 37);
  WaveHeader out, in;
  out.Data = played.data();
  out.BufferLength = in.BufferLength = BlockBytes;
  in.Data = captured.data();
  input->Start();
  for (auto _ : state) {
    out.Flags = 0;
    in.Flags = 0;
    in.BytesRecorded = 0;
    output->Write(out);
    input->AddBuffer(in);
    clock.AdvanceMillis(100);
    input->Poll();
    benchmark::DoNotOptimize(captured[100]);
  }
}
BENCHMARK(BM_VirtualBlock)->Arg(0)->Arg(1)->ArgName("room_mic");

}  // namespace
}  // namespace brevanto

BENCHMARK_MAIN();
