// The round-trip latency of a sound loop through our ALSA streams: plays a
// one-frame click every half second on an ALSA playback device and finds it
// again in what the ALSA capture device of the same name returns. The time
// is taken where the program meets the device layer: from the moment the
// playback stream took the click from its queue to the moment the capture
// stream handed it back, so it holds the streams' own buffering, the sound
// server's and the loop's, exact to about a period (10 ms).
//
//   audio_loop_latency [PCM [CLICKS]]     (default: pulse, 10)
//   audio_loop_latency --frames           the streams' buffer and period on a
//                                         sound server's device, in frames
//
// Prints one line per click and then the median; exits 1 when fewer than
// half the clicks came back. scripts/loop-latency.sh runs it on the private
// sound server's null-sink loop beside alsabat.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/AlsaDevices.h"

namespace brevanto {
namespace {

using Steady = std::chrono::steady_clock;

constexpr uint32_t SliceFrames = 441;  // 10 ms
constexpr int Slices = 8;              // queued on each side
constexpr int SlicesBetweenClicks = 50;
constexpr int16_t ClickLevel = 30000;
constexpr int16_t HeardLevel = 8000;

int IndexOf(AlsaDeviceLayer& layer, bool capture, const std::string& pcm) {
  const std::vector<AlsaDeviceEntry> entries = layer.Entries(capture);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].Pcm == pcm) return static_cast<int>(i);
  }
  return -1;
}

struct Slice {
  std::array<int16_t, 2 * SliceFrames> Samples{};
  WaveHeader Header;

  void Queue(uint32_t user) {
    Header.Data = Samples.data();
    Header.BufferLength = sizeof(Samples);
    Header.BytesRecorded.store(0);
    Header.User = user;
    Header.Flags.store(0);
  }
};

// The first frame of the slice at or above the heard level, if any.
std::optional<uint32_t> ClickIn(const Slice& slice) {
  for (uint32_t f = 0; f < SliceFrames; ++f) {
    if (std::abs(slice.Samples[2 * f]) >= HeardLevel) return f;
  }
  return std::nullopt;
}

double Millis(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int Run(const std::string& pcm, int clicks) {
  AlsaDeviceLayer layer;
  const int out = IndexOf(layer, false, pcm), in = IndexOf(layer, true, pcm);
  if (out < 0 || in < 0) {
    std::fprintf(stderr, "ALSA lists no playback and capture device '%s'\n", pcm.c_str());
    return 2;
  }
  OpenResult<PlaybackStream> playback = layer.OpenPlayback(out, StandardWaveFormat());
  OpenResult<CaptureStream> capture = layer.OpenCapture(in, StandardWaveFormat());
  if (!playback.Device || !capture.Device) {
    std::fprintf(stderr, "%s: %s%s\n", pcm.c_str(), playback.Text.c_str(), capture.Text.c_str());
    return 2;
  }
  std::vector<Slice> played(Slices), heard(Slices);
  uint32_t nextPlayed = 0;
  const auto queuePlayed = [&](Slice& s) {
    s.Samples.fill(0);
    if (nextPlayed % SlicesBetweenClicks == SlicesBetweenClicks / 2) s.Samples[0] = s.Samples[1] = ClickLevel;
    s.Queue(nextPlayed++);
    playback.Device->Write(s.Header);
  };
  for (Slice& s : heard) {
    s.Queue(0);
    capture.Device->AddBuffer(s.Header);
  }
  capture.Device->Start();
  for (Slice& s : played) queuePlayed(s);

  bool clickOnItsWay = false;
  Steady::time_point clickPlayedAt;
  std::vector<double> latencies;
  const Steady::time_point end = Steady::now() + std::chrono::milliseconds(10 * SlicesBetweenClicks * (clicks + 4));
  while (Steady::now() < end && static_cast<int>(latencies.size()) < clicks) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const Steady::time_point now = Steady::now();
    playback.Device->Poll();
    capture.Device->Poll();
    for (Slice& s : played) {
      if (!s.Header.IsDone()) continue;
      if (s.Samples[0] == ClickLevel) {
        clickPlayedAt = now;
        clickOnItsWay = true;
      }
      queuePlayed(s);
    }
    for (Slice& s : heard) {
      if (s.Header.Recorded() != s.Header.BufferLength) continue;
      if (clickOnItsWay && ClickIn(s)) {
        latencies.push_back(Millis(now - clickPlayedAt));
        std::printf("click %zu: %.1f ms\n", latencies.size(), latencies.back());
        clickOnItsWay = false;
      }
      s.Queue(0);
      capture.Device->AddBuffer(s.Header);
    }
  }
  playback.Device->Reset();
  capture.Device->Reset();
  if (static_cast<int>(latencies.size()) * 2 < clicks) {
    std::fprintf(stderr, "only %zu of %d clicks came back through '%s'\n", latencies.size(), clicks, pcm.c_str());
    return 1;
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("round trip through '%s': median %.1f ms (min %.1f, max %.1f) over %zu clicks\n", pcm.c_str(),
              latencies[latencies.size() / 2], latencies.front(), latencies.back(), latencies.size());
  return 0;
}

}  // namespace
}  // namespace brevanto

int main(int argc, char** argv) {
  const std::string pcm = argc > 1 ? argv[1] : "pulse";
  if (pcm == "--frames") {
    const auto frames = [](unsigned micros) {
      return static_cast<unsigned long long>(micros) * brevanto::SampleRateHz / 1000000;
    };
    std::printf("%llu %llu\n", frames(brevanto::StreamBufferMicros), frames(brevanto::StreamPeriodMicros));
    return 0;
  }
  const int clicks = argc > 2 ? std::atoi(argv[2]) : 10;
  if (clicks <= 0) {
    std::fprintf(stderr, "usage: %s [PCM [CLICKS > 0]]\n", argv[0]);
    return 2;
  }
  return brevanto::Run(pcm, clicks);
}
