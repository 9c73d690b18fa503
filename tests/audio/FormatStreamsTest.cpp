// The measurement road on the virtual devices: streams at any rate, format
// and channel pair, on the layer's clock, with the cable's delay, the
// format's rounding and the channel routing as the devices promise, and
// what they do not take refused with what they do.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/ChainedDeviceLayer.h"
#include "audio/VirtualDevices.h"
#include "engine/Clock.h"

namespace brevanto::test {
namespace {

struct Road {
  SimClock Clock;
  VirtualDeviceLayer Layer;
  explicit Road(const std::string& setting) : Layer(Clock, ParseVirtualConfig(setting)) {}

  // Plays `stimulus` and records until `frames` are in, 10 ms at a time.
  std::vector<float> PlayAndRecord(DuplexPlan plan, std::vector<float> stimulus, int64_t frames) {
    plan.Stimulus = std::make_shared<const std::vector<float>>(std::move(stimulus));
    plan.CaptureFrames = frames;
    OpenResult<DuplexRun> opened = Layer.OpenDuplex(0, 0, plan);
    EXPECT_EQ(opened.Code, DeviceOk) << opened.Text;
    if (!opened.Device) return {};
    while (opened.Device->Progress().CapturedFrames < frames) {
      Clock.AdvanceMillis(10);
      opened.Device->Pump();
    }
    EXPECT_EQ(opened.Device->Progress().OffsetFrames, 0);
    return opened.Device->Captured(frames);
  }
};

DuplexPlan PlanAt(uint32_t rate, SampleFormat format) {
  DuplexPlan plan;
  plan.Format = {rate, format, 2};
  return plan;
}

// A click on the left channel at frame 0, a smaller one on the right.
std::vector<float> Clicks() {
  std::vector<float> s(200, 0.0f);
  s[0] = 0.5f;
  s[1] = -0.25f;
  return s;
}

TEST(FormatStreams, TheCableDelayComesBackExactAtEveryRateAndFormat) {
  struct Case {
    uint32_t Rate;
    SampleFormat Format;
  };
  for (const Case c : {Case{44100, SampleFormat::S16}, Case{96000, SampleFormat::S24}, Case{192000, SampleFormat::S32},
                       Case{48000, SampleFormat::F32}}) {
    SCOPED_TRACE(std::to_string(c.Rate) + " " + std::string(SampleFormatName(c.Format)));
    Road road("latency_ms=7.5,gain_db=0,hp_hz=0,lp_hz=0,noise_db=-300");
    const auto delay = static_cast<size_t>(std::llround(0.0075 * c.Rate));
    const std::vector<float> got = road.PlayAndRecord(PlanAt(c.Rate, c.Format), Clicks(), 2 * delay);
    ASSERT_EQ(got.size(), 4 * delay);
    for (size_t n = 0; n < 2 * delay; ++n) {
      const float left = n == delay ? 0.5f : 0.0f, right = n == delay ? -0.25f : 0.0f;
      ASSERT_EQ(got[2 * n], left) << "frame " << n;
      ASSERT_EQ(got[2 * n + 1], right) << "frame " << n;
    }
  }
}

TEST(FormatStreams, EachStreamCarriesItsFormatsOwnSamples) {
  // A tone whose samples fall between the format's steps, and noise well
  // below a 16-bit step: a 16-bit stream rounds both to its steps, a float
  // stream keeps the noise.
  std::vector<float> tone(2 * 4800);
  for (size_t n = 0; n < tone.size() / 2; ++n) tone[2 * n] = tone[2 * n + 1] = 0.3f * std::sin(0.01f * n);
  struct Case {
    SampleFormat Format;
    double Step;  // 0: none
  };
  for (const Case c :
       {Case{SampleFormat::S16, 1.0 / 32768}, Case{SampleFormat::S24, 1.0 / 8388608}, Case{SampleFormat::F32, 0}}) {
    SCOPED_TRACE(std::string(SampleFormatName(c.Format)));
    Road road("latency_ms=0,gain_db=-1,hp_hz=0,lp_hz=0,noise_db=-130");
    const std::vector<float> got = road.PlayAndRecord(PlanAt(96000, c.Format), tone, 6800);
    int offStep = 0;
    for (float v : got) {
      if (c.Step > 0) offStep += std::abs(v / c.Step - std::round(v / c.Step)) > 1e-6;
    }
    EXPECT_EQ(offStep, 0);
    // In the silence after the tone, only the cable's noise: -130 dBFS
    // survives a float stream, and rounds to 0 at 16 bits.
    double sum = 0;
    for (size_t i = got.size() - 2000; i < got.size(); ++i) sum += static_cast<double>(got[i]) * got[i];
    const double rmsDb = 10 * std::log10(sum / 2000 + 1e-300);
    if (c.Format == SampleFormat::F32) {
      EXPECT_NEAR(rmsDb, -130, 1);
    } else if (c.Format == SampleFormat::S16) {
      EXPECT_LT(rmsDb, -200);
    }
  }
}

TEST(FormatStreams, OutputChannelKFeedsInputChannelK) {
  Road road("channels=6,latency_ms=0,gain_db=0,hp_hz=0,lp_hz=0,noise_db=-300");
  DuplexPlan plan = PlanAt(48000, SampleFormat::S24);
  plan.OutPair = {4, 2};  // 5,3 on the command line
  plan.InPair = {2, 4};
  const std::vector<float> got = road.PlayAndRecord(plan, Clicks(), 10);
  EXPECT_EQ(got[0], -0.25f) << "input 3 hears output 3, the pair's right";
  EXPECT_EQ(got[1], 0.5f) << "input 5 hears output 5, the pair's left";
  plan.InPair = {0, 1};
  const std::vector<float> silent = road.PlayAndRecord(plan, Clicks(), 10);
  EXPECT_EQ(silent[0], 0.0f);
  EXPECT_EQ(silent[1], 0.0f);
}

TEST(FormatStreams, RefusesWhatTheDevicesDoNotTakeNamingWhatTheyDo) {
  struct Case {
    const char* Setting;
    uint32_t Rate;
    ChannelPair In;
    const char* Says;
  };
  for (const Case c : {
           Case{"", 96000, {2, 3}, "channels 3,4: Virtual Loopback has 2 channels"},
           Case{"", 50000, {0, 1}, "Virtual Output takes 8000, 11025"},
           Case{"lp_hz=30000", 48000, {0, 1}, "lp_hz 30000 Hz is above 0.49 x the rate of 48000 Hz"},
           Case{"rate_ppm=10", 48000, {0, 1}, "rate_ppm"},
       }) {
    SCOPED_TRACE(c.Says);
    Road road(c.Setting);
    DuplexPlan plan = PlanAt(c.Rate, SampleFormat::S24);
    plan.InPair = c.In;
    plan.Stimulus = std::make_shared<const std::vector<float>>(Clicks());
    const OpenResult<DuplexRun> opened = road.Layer.OpenDuplex(0, 0, plan);
    EXPECT_EQ(opened.Code, DeviceBadFormat);
    EXPECT_FALSE(opened.Device);
    EXPECT_NE(opened.Text.find(c.Says), std::string::npos) << opened.Text;
  }
  // The same corner is fine at a rate that takes it.
  Road road("lp_hz=30000");
  DuplexPlan plan = PlanAt(96000, SampleFormat::S24);
  plan.Stimulus = std::make_shared<const std::vector<float>>(Clicks());
  EXPECT_EQ(road.Layer.OpenDuplex(0, 0, plan).Code, DeviceOk);
}

TEST(FormatStreams, AChainPlaysAndRecordsOnOneBackend) {
  SimClock clock;
  std::vector<std::unique_ptr<DeviceLayer>> layers;
  layers.push_back(std::make_unique<VirtualDeviceLayer>(clock, VirtualConfig{}));
  layers.push_back(std::make_unique<VirtualDeviceLayer>(clock, VirtualConfig{}));
  ChainedDeviceLayer chain(std::move(layers));
  DuplexPlan plan = PlanAt(96000, SampleFormat::S24);
  plan.Stimulus = std::make_shared<const std::vector<float>>(Clicks());
  EXPECT_EQ(chain.OpenDuplex(1, 2, plan).Code, DeviceOk) << "the second layer's output and cable";
  EXPECT_EQ(chain.OpenDuplex(0, 2, plan).Code, DeviceBadFormat);
  EXPECT_EQ(chain.OpenDuplex(-1, 3, plan).Code, DeviceOk) << "recording alone";
  EXPECT_EQ(chain.OpenDuplex(0, 9, plan).Code, DeviceBadId);
}

}  // namespace
}  // namespace brevanto::test
