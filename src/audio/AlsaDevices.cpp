#include "audio/AlsaDevices.h"

#include <alsa/asoundlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "audio/AlsaDeadline.h"
#include "audio/AlsaDuplex.h"
#include "audio/AlsaStreams.h"

namespace brevanto {

namespace {

snd_pcm_stream_t Direction(bool capture) { return capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK; }

// The format mask of an open PCM: every flag whose rate, channel count and
// sample size the hardware parameters accept.
uint32_t FormatMask(snd_pcm_t* pcm) {
  snd_pcm_hw_params_t* any = nullptr;
  snd_pcm_hw_params_t* trial = nullptr;
  snd_pcm_hw_params_malloc(&any);
  snd_pcm_hw_params_malloc(&trial);
  uint32_t mask = 0;
  if (snd_pcm_hw_params_any(pcm, any) >= 0) {
    for (uint32_t rate : MaskRates) {
      for (int bits : {8, 16}) {
        for (int channels : {1, 2}) {
          snd_pcm_hw_params_copy(trial, any);
          const bool ok =
              snd_pcm_hw_params_set_access(pcm, trial, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
              snd_pcm_hw_params_set_format(pcm, trial, bits == 16 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8) >= 0 &&
              snd_pcm_hw_params_set_channels(pcm, trial, channels) >= 0 &&
              snd_pcm_hw_params_test_rate(pcm, trial, rate, 0) >= 0;
          if (ok) mask |= FormatFlag(rate, channels, bits);
        }
      }
    }
  }
  snd_pcm_hw_params_free(trial);
  snd_pcm_hw_params_free(any);
  return mask;
}

// The encodings asked of a device, each under its user-facing format; the
// packed 24-bit one first, so a device taking both opens at it.
constexpr std::pair<SampleEncoding, snd_pcm_format_t> Encodings[] = {
    {SampleEncoding::S16, SND_PCM_FORMAT_S16_LE},
    {SampleEncoding::S24Packed, SND_PCM_FORMAT_S24_3LE},
    {SampleEncoding::S24InFour, SND_PCM_FORMAT_S24_LE},
    {SampleEncoding::S32, SND_PCM_FORMAT_S32_LE},
    {SampleEncoding::F32, SND_PCM_FORMAT_FLOAT_LE}};

// What an open PCM takes without resampling: each standard rate within its
// range, each format, each channel count up to MostChannels, every one
// tested on its own against the hardware parameters. A plugin or sound
// server (anything but a card's own device) may still convert behind them.
FormatRange ProbeRange(snd_pcm_t* pcm) {
  FormatRange range;
  snd_pcm_hw_params_t* any = nullptr;
  snd_pcm_hw_params_alloca(&any);
  if (snd_pcm_hw_params_any(pcm, any) < 0 || snd_pcm_hw_params_set_rate_resample(pcm, any, 0) < 0 ||
      snd_pcm_hw_params_set_access(pcm, any, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) {
    return range;
  }
  range.Converts = snd_pcm_type(pcm) != SND_PCM_TYPE_HW;
  unsigned lowest = 0, highest = 0;
  snd_pcm_hw_params_get_rate_min(any, &lowest, nullptr);
  snd_pcm_hw_params_get_rate_max(any, &highest, nullptr);
  for (uint32_t rate : StandardRates) {
    if (rate >= lowest && rate <= highest && snd_pcm_hw_params_test_rate(pcm, any, rate, 0) >= 0) {
      range.Rates.push_back(rate);
    }
  }
  for (const auto& [encoding, alsa] : Encodings) {
    const SampleFormat format = FormatOf(encoding);
    if (snd_pcm_hw_params_test_format(pcm, any, alsa) >= 0 &&
        std::find(range.Formats.begin(), range.Formats.end(), format) == range.Formats.end()) {
      range.Formats.push_back(format);
    }
  }
  std::sort(range.Formats.begin(), range.Formats.end());
  snd_pcm_hw_params_get_channels_min(any, &lowest);
  snd_pcm_hw_params_get_channels_max(any, &highest);
  for (unsigned n = std::max(lowest, 1u); n <= std::min<unsigned>(highest, MostChannels); ++n) {
    if (snd_pcm_hw_params_test_channels(pcm, any, n) >= 0) range.Channels.push_back(static_cast<int>(n));
  }
  return range;
}

struct Candidate {
  std::string Pcm;
  std::string Name;
  std::string Fallback{};  // a converting device to try when Pcm cannot do the format
  bool Server = false;     // the device of a sound server
};

// The devices listed before the cards', in this order.
std::vector<Candidate> NamedCandidates() {
  return {{"default", "Default Sound Device"},
          {"pulse", "PulseAudio Sound Server", "", true},
          {"pipewire", "PipeWire Sound Server", "", true}};
}

// Every card PCM of the direction, as "hw:C,D" with "plughw:C,D" behind it.
void AddCardDevices(bool capture, std::vector<Candidate>& out) {
  snd_ctl_card_info_t* card_info = nullptr;
  snd_pcm_info_t* pcm_info = nullptr;
  snd_ctl_card_info_malloc(&card_info);
  snd_pcm_info_malloc(&pcm_info);
  for (int card = -1; snd_card_next(&card) >= 0 && card >= 0;) {
    snd_ctl_t* ctl = nullptr;
    const std::string hw = "hw:" + std::to_string(card);
    if (snd_ctl_open(&ctl, hw.c_str(), 0) < 0) continue;
    if (snd_ctl_card_info(ctl, card_info) >= 0) {
      const std::string cardName = snd_ctl_card_info_get_name(card_info);
      for (int dev = -1; snd_ctl_pcm_next_device(ctl, &dev) >= 0 && dev >= 0;) {
        snd_pcm_info_set_device(pcm_info, static_cast<unsigned>(dev));
        snd_pcm_info_set_subdevice(pcm_info, 0);
        snd_pcm_info_set_stream(pcm_info, Direction(capture));
        if (snd_ctl_pcm_info(ctl, pcm_info) < 0) continue;  // not this direction
        const std::string where = std::to_string(card) + "," + std::to_string(dev);
        out.push_back({"hw:" + where, cardName + ": " + snd_pcm_info_get_name(pcm_info), "plughw:" + where});
      }
    }
    snd_ctl_close(ctl);
  }
  snd_pcm_info_free(pcm_info);
  snd_ctl_card_info_free(card_info);
}

// What probing a candidate found: the device to open (the candidate's or
// its fallback) and its formats, or the error of the open.
struct ProbeAnswer {
  bool Opens = false;
  std::string Pcm;
  uint32_t Formats = 0;
  int Error = 0;
  FormatRange Takes{};
  std::string ExactPcm{};  // the device Takes was asked of
};

ProbeAnswer ProbePcm(const std::string& name, bool capture) {
  ProbeAnswer answer{.Pcm = name};
  snd_pcm_t* pcm = nullptr;
  answer.Error = snd_pcm_open(&pcm, name.c_str(), Direction(capture), SND_PCM_NONBLOCK);
  if (answer.Error < 0) return answer;
  answer.Opens = true;
  answer.Formats = FormatMask(pcm);
  answer.Takes = ProbeRange(pcm);
  answer.ExactPcm = name;
  snd_pcm_close(pcm);
  return answer;
}

ProbeAnswer ProbeCandidate(const Candidate& c, bool capture) {
  const ProbeAnswer own = ProbePcm(c.Pcm, capture);
  if (own.Formats < Format44Stereo16 && !c.Fallback.empty()) {
    ProbeAnswer converting = ProbePcm(c.Fallback, capture);
    if (converting.Opens) {
      // Measurement streams open the card's own device, which converts nothing.
      if (own.Opens) {
        converting.Takes = own.Takes;
        converting.ExactPcm = own.ExactPcm;
      }
      return converting;
    }
  }
  return own;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// A PCM opened and set up for I/O with the system's one format, or the
// error of the step that failed.
struct OpenedPcm {
  snd_pcm_t* Pcm = nullptr;
  int Error = 0;
  bool SetUpFailed = false;
  StreamTiming Sizes{};
  std::string Refusal{};  // a buffering asked for that the device does not take
};

// The system's one format with the streams' buffering: the I/O thread is
// woken every period and keeps the buffer topped up, so all but one period
// of it is slack against a late wake-up.
int SetUp(snd_pcm_t* pcm, bool capture, const BufferRequest& asked, StreamTiming& sizes, std::string& refusal) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_sw_params_alloca(&sw);
  const bool longPeriods = !asked.Timed && snd_pcm_type(pcm) == SND_PCM_TYPE_IOPLUG;
  unsigned bufferMicros = StreamBufferMicros, periodMicros = StreamPeriodMicros;
  if (longPeriods) {
    bufferMicros = capture ? UntimedServerCaptureBufferMicros : UntimedServerPlaybackBufferMicros;
    periodMicros = UntimedServerPeriodMicros;
  }
  snd_pcm_uframes_t bufferFrames = 0, periodFrames = 0;
  int err = 0;
  if ((err = snd_pcm_hw_params_any(pcm, hw)) < 0 || (err = snd_pcm_hw_params_set_rate_resample(pcm, hw, 1)) < 0 ||
      (err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
      (err = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE)) < 0 ||
      (err = snd_pcm_hw_params_set_channels(pcm, hw, 2)) < 0 ||
      (err = snd_pcm_hw_params_set_rate(pcm, hw, SampleRateHz, 0)) < 0) {
    return err;
  }
  if (asked.BufferMicros > 0) {
    if ((err = SetExactSizes(pcm, hw, asked, SampleRateHz, refusal)) < 0) return err;
  } else if ((err = snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferMicros, nullptr)) < 0 ||
             (err = snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodMicros, nullptr)) < 0) {
    return err;
  }
  if ((err = snd_pcm_hw_params(pcm, hw)) < 0) return err;
  snd_pcm_hw_params_get_buffer_size(hw, &bufferFrames);
  snd_pcm_hw_params_get_period_size(hw, &periodFrames, nullptr);
  sizes.BufferFrames = static_cast<int64_t>(bufferFrames);
  sizes.PeriodFrames = static_cast<int64_t>(periodFrames);
  // Playback starts once the buffer is full, capture at once.
  const snd_pcm_uframes_t start = capture ? 1 : bufferFrames - bufferFrames % periodFrames;
  // Playback is topped up every period. Recorded audio waits in the buffer
  // until up to a third of it is full, in whole periods: the times of what
  // is read come from the PCM's status, not from when it is read, so only
  // the thread's wake-ups change (on a sound server's device each one a
  // round through its client library), and two thirds stay as slack.
  const snd_pcm_uframes_t wakeFrames =
      capture ? std::max<snd_pcm_uframes_t>(1, bufferFrames / 3 / periodFrames) * periodFrames : periodFrames;
  if ((err = snd_pcm_sw_params_current(pcm, sw)) < 0 ||
      (err = snd_pcm_sw_params_set_start_threshold(pcm, sw, start)) < 0 ||
      (err = snd_pcm_sw_params_set_avail_min(pcm, sw, wakeFrames)) < 0) {
    return err;
  }
  // Both directions stamp their status on the monotonic clock, so the
  // times they tell of playing and recording are on one time line. A
  // device that can not stamp is still timed, by when its status was asked.
  snd_pcm_sw_params_set_tstamp_mode(pcm, sw, SND_PCM_TSTAMP_ENABLE);
  snd_pcm_sw_params_set_tstamp_type(pcm, sw, SND_PCM_TSTAMP_TYPE_MONOTONIC);
  return snd_pcm_sw_params(pcm, sw);
}

OpenedPcm OpenForIo(const std::string& name, bool capture, const BufferRequest& asked) {
  snd_pcm_t* pcm = nullptr;
  const int err = snd_pcm_open(&pcm, name.c_str(), Direction(capture), SND_PCM_NONBLOCK);
  if (err < 0) return {nullptr, err, false};
  StreamTiming sizes;
  std::string refusal;
  const int setUp = SetUp(pcm, capture, asked, sizes, refusal);
  if (setUp < 0) {
    snd_pcm_close(pcm);
    return {nullptr, setUp, true, {}, refusal};
  }
  return {pcm, 0, false, sizes};
}

// Opens a listed device for I/O; one that did not answer when listed, or
// does not answer now, is refused as not answering.
template <typename Stream>
OpenResult<Stream> OpenPcm(const AlsaDeviceEntry& entry, bool capture, const BufferRequest& asked) {
  const std::string& name = entry.Pcm;
  if (!entry.Caps.Answering) return OpenFailure<Stream>(DeviceNotAnswering, name);
  const std::optional<OpenedPcm> opened = CallWithin<OpenedPcm>(
      AlsaAnswerDeadline, [name, capture, asked] { return OpenForIo(name, capture, asked); },
      [](OpenedPcm& late) {
        if (late.Pcm) snd_pcm_close(late.Pcm);
      });
  if (!opened) return OpenFailure<Stream>(DeviceNotAnswering, name);
  if (!opened->Refusal.empty()) return OpenFailure<Stream>(DeviceBadBuffering, name + " takes no " + opened->Refusal);
  if (opened->Error < 0) {
    const int code = opened->SetUpFailed && opened->Error == -EINVAL ? DeviceBadFormat : OpenErrorCode(opened->Error);
    return OpenFailure<Stream>(code, name + ": " + snd_strerror(opened->Error));
  }
  // Periods as long as a block (a sound server's untimed streams): capture
  // is read a block at a time, so a full buffer has one block's time and a
  // read more before it is needed again, and playback holds more than that
  // written ahead. The 20 ms tick of shorter periods keeps its margin.
  const StreamRole role{.Timed = asked.Timed, .Slack = opened->Sizes.PeriodFrames >= BlockFramesConst};
  OpenResult<Stream> r;
  if constexpr (std::is_same_v<Stream, CaptureStream>) {
    r.Device = std::make_unique<AlsaCapture>(opened->Pcm, opened->Sizes, role);
  } else {
    r.Device = std::make_unique<AlsaPlayback>(opened->Pcm, opened->Sizes, role);
  }
  return r;
}

// A name ALSA does not know, or can not read as a device, is no device;
// any other refusal comes from a device that exists.
int NamedOpenCode(int err) {
  switch (-err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EINVAL:
      return DeviceBadId;
    default:
      return OpenErrorCode(err);
  }
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The socket the sound server behind ALSA's "pulse" or "pipewire" device
// listens on, found as its clients find it; empty when it is not a local
// socket or not known.
std::string ServerSocket(const std::string& pcm) {
  if (pcm == "pulse") {
    const std::string server = Env("PULSE_SERVER");
    if (server.starts_with("unix:")) return server.substr(5);
    if (!server.empty()) return server.starts_with("/") ? server : "";
    if (!Env("PULSE_RUNTIME_PATH").empty()) return Env("PULSE_RUNTIME_PATH") + "/native";
    return Env("XDG_RUNTIME_DIR").empty() ? "" : Env("XDG_RUNTIME_DIR") + "/pulse/native";
  }
  if (pcm == "pipewire") {
    const std::string remote = Env("PIPEWIRE_REMOTE").empty() ? "pipewire-0" : Env("PIPEWIRE_REMOTE");
    if (remote.starts_with("/")) return remote;
    const std::string folder =
        Env("PIPEWIRE_RUNTIME_DIR").empty() ? Env("XDG_RUNTIME_DIR") : Env("PIPEWIRE_RUNTIME_DIR");
    return folder.empty() ? "" : folder + "/" + remote;
  }
  return "";
}

// A frozen server still listens, but takes no connection, and once its
// queue of waiting ones is full its clients are refused as if it were not
// running. A connection of our own tells the two apart: the kernel asks a
// frozen server's client to wait.
bool ListensWithoutAnswering(const std::string& path) {
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::copy(path.begin(), path.end(), address.sun_path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool waits = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == EAGAIN;
  ::close(fd);
  return waits;
}

std::string NotAnswering(const std::string& pcm) {
  return "ALSA's " + Quoted(pcm) + " device does not answer; is its sound server stuck?";
}

// ALSA reports every failed probe on standard error; a device that does not
// open is simply not listed, so those reports are noise.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

struct AlsaDeviceLayer::Probes {
  struct Cell {
    bool Done = false;
    ProbeAnswer Answer;
  };

  std::mutex Mutex;
  std::condition_variable Answered;
  std::map<std::pair<std::string, bool>, Cell> Cells;  // by candidate and direction
  // Per direction: the cards of the last walk, whether a walk is under way,
  // what the last listing could not reach, and the devices added by name.
  std::array<std::vector<Candidate>, 2> Cards;
  std::array<bool, 2> Walking{};
  std::array<std::vector<std::string>, 2> Problems;
  std::array<std::vector<Candidate>, 2> Named;
};

namespace {

using Probes = AlsaDeviceLayer::Probes;
using Deadline = std::chrono::steady_clock::time_point;

// The cards of the direction, from a walk started now if none is under way
// (then waited for until the deadline), else from the last walk. Called and
// returns with the lock held.
std::vector<Candidate> WalkCards(const std::shared_ptr<Probes>& probes, bool capture, Deadline deadline,
                                 std::unique_lock<std::mutex>& lock) {
  if (!probes->Walking[capture]) {
    probes->Walking[capture] = true;
    std::thread([probes, capture] {
      std::vector<Candidate> cards;
      AddCardDevices(capture, cards);
      std::lock_guard<std::mutex> guard(probes->Mutex);
      probes->Cards[capture] = std::move(cards);
      probes->Walking[capture] = false;
      probes->Answered.notify_all();
    }).detach();
    probes->Answered.wait_until(lock, deadline, [&] { return !probes->Walking[capture]; });
  }
  return probes->Cards[capture];
}

// Starts a probe for every candidate not probed before and waits for those
// until the deadline. Called and returns with the lock held.
void ProbeNew(const std::shared_ptr<Probes>& probes, const std::vector<Candidate>& candidates, bool capture,
              Deadline deadline, std::unique_lock<std::mutex>& lock) {
  std::vector<const Probes::Cell*> started;
  for (const Candidate& c : candidates) {
    const auto [cell, added] = probes->Cells.try_emplace({c.Pcm, capture});
    if (!added) continue;
    started.push_back(&cell->second);
    std::thread([probes, c, capture, answer = &cell->second] {
      ProbeAnswer found = ProbeCandidate(c, capture);
      std::lock_guard<std::mutex> guard(probes->Mutex);
      answer->Answer = std::move(found);
      answer->Done = true;
      probes->Answered.notify_all();
    }).detach();
  }
  probes->Answered.wait_until(lock, deadline, [&] {
    return std::all_of(started.begin(), started.end(), [](const Probes::Cell* c) { return c->Done; });
  });
}

}  // namespace

AlsaDeviceLayer::AlsaDeviceLayer() : probes_(std::make_shared<Probes>()) { snd_lib_error_set_handler(QuietAlsa); }

std::vector<AlsaDeviceEntry> AlsaDeviceLayer::Entries(bool capture) {
  const Deadline deadline = std::chrono::steady_clock::now() + AlsaAnswerDeadline;
  std::unique_lock<std::mutex> lock(probes_->Mutex);
  std::vector<Candidate> candidates = NamedCandidates();
  const std::vector<Candidate> cards = WalkCards(probes_, capture, deadline, lock);
  candidates.insert(candidates.end(), cards.begin(), cards.end());
  const std::vector<Candidate>& named = probes_->Named[capture];
  candidates.insert(candidates.end(), named.begin(), named.end());
  ProbeNew(probes_, candidates, capture, deadline, lock);

  std::vector<AlsaDeviceEntry> entries;
  std::vector<std::string>& problems = probes_->Problems[capture];
  problems.clear();
  for (const Candidate& c : candidates) {
    const Probes::Cell& cell = probes_->Cells.at({c.Pcm, capture});
    if (!cell.Done) {
      // Kept in its place, so the indices of the devices after it hold.
      entries.push_back({c.Pcm, {ProductName(c.Name), 0, c.Pcm, false}});
      problems.push_back(NotAnswering(c.Pcm));
    } else if (cell.Answer.Opens) {
      const std::string& pcm = cell.Answer.Pcm;
      entries.push_back(
          {pcm, {ProductName(c.Name), cell.Answer.Formats, pcm, true, cell.Answer.Takes, cell.Answer.ExactPcm}});
    } else if (c.Server && cell.Answer.Error != -ENOENT) {
      // ENOENT: ALSA has no such device here; anything else is the server.
      if (ListensWithoutAnswering(ServerSocket(c.Pcm))) {
        problems.push_back(NotAnswering(c.Pcm));
      } else {
        problems.push_back("the sound server behind ALSA's " + Quoted(c.Pcm) + " device can not be reached (" +
                           snd_strerror(cell.Answer.Error) + ")");
      }
    }
  }
  return entries;
}

std::vector<std::string> AlsaDeviceLayer::ListingProblems() {
  std::lock_guard<std::mutex> guard(probes_->Mutex);
  std::vector<std::string> all = probes_->Problems[true];
  for (const std::string& p : probes_->Problems[false]) {
    if (std::find(all.begin(), all.end(), p) == all.end()) all.push_back(p);
  }
  return all;
}

std::vector<DeviceCaps> AlsaDeviceLayer::CaptureDevices() {
  std::vector<DeviceCaps> caps;
  for (const AlsaDeviceEntry& e : Entries(true)) caps.push_back(e.Caps);
  return caps;
}

std::vector<DeviceCaps> AlsaDeviceLayer::PlaybackDevices() {
  std::vector<DeviceCaps> caps;
  for (const AlsaDeviceEntry& e : Entries(false)) caps.push_back(e.Caps);
  return caps;
}

OpenResult<CaptureStream> AlsaDeviceLayer::OpenCapture(int device, const WaveFormat& format) {
  if (format != StandardWaveFormat()) return OpenFailure<CaptureStream>(DeviceBadFormat);
  const std::vector<AlsaDeviceEntry> entries = Entries(true);
  if (device < 0 || device >= static_cast<int>(entries.size())) return OpenFailure<CaptureStream>(DeviceBadId);
  return OpenPcm<CaptureStream>(entries[device], true, buffering_);
}

OpenResult<PlaybackStream> AlsaDeviceLayer::OpenPlayback(int device, const WaveFormat& format) {
  if (format != StandardWaveFormat()) return OpenFailure<PlaybackStream>(DeviceBadFormat);
  const std::vector<AlsaDeviceEntry> entries = Entries(false);
  if (device < 0 || device >= static_cast<int>(entries.size())) return OpenFailure<PlaybackStream>(DeviceBadId);
  return OpenPcm<PlaybackStream>(entries[device], false, buffering_);
}

void AlsaDeviceLayer::RequestBuffering(const BufferRequest& request) { buffering_ = request; }

OpenResult<DuplexRun> AlsaDeviceLayer::OpenDuplex(int playback, int capture, const DuplexPlan& plan) {
  const std::vector<AlsaDeviceEntry> outputs = playback >= 0 ? Entries(false) : std::vector<AlsaDeviceEntry>{};
  const std::vector<AlsaDeviceEntry> inputs = Entries(true);
  if (playback >= static_cast<int>(outputs.size()) || capture < 0 || capture >= static_cast<int>(inputs.size())) {
    return OpenFailure<DuplexRun>(DeviceBadId);
  }
  // A measurement's streams open the device the listing asked what it
  // takes: a card's own hw device, where the list has its plughw twin.
  const auto exact = [](const AlsaDeviceEntry& e) -> std::optional<AlsaDuplexDevice> {
    if (!e.Caps.Answering) return std::nullopt;
    return AlsaDuplexDevice{e.Caps.ExactPcm.empty() ? e.Pcm : e.Caps.ExactPcm, e.Caps.Takes};
  };
  AlsaDuplexDevice output;
  if (playback >= 0) {
    const auto found = exact(outputs[playback]);
    if (!found) return OpenFailure<DuplexRun>(DeviceNotAnswering, outputs[playback].Pcm);
    output = *found;
  }
  const auto input = exact(inputs[capture]);
  if (!input) return OpenFailure<DuplexRun>(DeviceNotAnswering, inputs[capture].Pcm);
  DuplexPlan asked = plan;
  if (plan.BufferMicros == 0 && buffering_.BufferMicros > 0) {
    asked.BufferMicros = buffering_.BufferMicros;
    asked.PeriodMicros = buffering_.PeriodMicros;
  }
  return OpenAlsaDuplex(output, *input, asked);
}

std::optional<OpenStatus> AlsaDeviceLayer::AddNamedDevice(bool capture, const std::string& name) {
  {
    std::lock_guard<std::mutex> guard(probes_->Mutex);
    if (!probes_->Cells.contains({name, capture})) probes_->Named[capture].push_back({name, name});
  }
  Entries(capture);  // probes it, within the deadline
  std::lock_guard<std::mutex> guard(probes_->Mutex);
  const Probes::Cell& cell = probes_->Cells.at({name, capture});
  if (!cell.Done) return OpenRefusal(DeviceNotAnswering, name);
  const ProbeAnswer& answer = cell.Answer;
  if (!answer.Opens) return OpenRefusal(NamedOpenCode(answer.Error), name + ": " + snd_strerror(answer.Error));
  // A card's device listed through its converting twin.
  if (answer.Pcm != name) {
    return OpenRefusal(DeviceBadFormat, name + " is listed as " + answer.Pcm + ", which converts to that format");
  }
  return OpenStatus{};
}

}  // namespace brevanto
