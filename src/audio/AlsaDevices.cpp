#include "audio/AlsaDevices.h"

#include <alsa/asoundlib.h>

#include "audio/AlsaStreams.h"

namespace brevanto {

namespace {

constexpr unsigned BufferMicros = 200000;  // two blocks of slack in the card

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

struct Candidate {
  std::string Pcm;
  std::string Name;
  std::string Fallback;  // a converting device to try when Pcm cannot do the format
};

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

int OpenErrorCode(int err) {
  switch (-err) {
    case EBUSY:
      return DeviceBusy;
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return DeviceNoDriver;
    default:
      return DeviceFailed;
  }
}

// Opens a listed device for I/O with the system's one format.
template <typename Stream>
OpenResult<Stream> OpenPcm(const std::string& name, bool capture) {
  snd_pcm_t* pcm = nullptr;
  int err = snd_pcm_open(&pcm, name.c_str(), Direction(capture), SND_PCM_NONBLOCK);
  if (err < 0) return OpenFailure<Stream>(OpenErrorCode(err), name + ": " + snd_strerror(err));
  err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2, SampleRateHz, 1, BufferMicros);
  if (err < 0) {
    snd_pcm_close(pcm);
    return OpenFailure<Stream>(err == -EINVAL ? DeviceBadFormat : OpenErrorCode(err), name + ": " + snd_strerror(err));
  }
  OpenResult<Stream> r;
  if constexpr (std::is_same_v<Stream, CaptureStream>) {
    r.Device = std::make_unique<AlsaCapture>(pcm);
  } else {
    r.Device = std::make_unique<AlsaPlayback>(pcm);
  }
  return r;
}

// ALSA reports every failed probe on standard error; a device that does not
// open is simply not listed, so those reports are noise.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

AlsaDeviceLayer::AlsaDeviceLayer() { snd_lib_error_set_handler(QuietAlsa); }

const AlsaDeviceLayer::Probe& AlsaDeviceLayer::ProbeDevice(const std::string& pcmName, bool capture) {
  const auto key = std::make_pair(pcmName, capture);
  if (auto found = probes_.find(key); found != probes_.end()) return found->second;
  Probe probe;
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, pcmName.c_str(), Direction(capture), SND_PCM_NONBLOCK) >= 0) {
    probe.Opens = true;
    probe.Formats = FormatMask(pcm);
    snd_pcm_close(pcm);
  }
  return probes_[key] = probe;
}

std::vector<AlsaDeviceEntry> AlsaDeviceLayer::Entries(bool capture) {
  std::vector<Candidate> candidates = {{"default", "Default Sound Device", ""},
                                       {"pulse", "PulseAudio Sound Server", ""}};
  AddCardDevices(capture, candidates);
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<AlsaDeviceEntry> entries;
  for (const Candidate& c : candidates) {
    const Probe* probe = &ProbeDevice(c.Pcm, capture);
    std::string pcm = c.Pcm;
    if (probe->Formats < Format44Stereo16 && !c.Fallback.empty()) {
      const Probe& converting = ProbeDevice(c.Fallback, capture);
      if (converting.Opens) {
        probe = &converting;
        pcm = c.Fallback;
      }
    }
    if (probe->Opens) entries.push_back({pcm, {ProductName(c.Name), probe->Formats}});
  }
  return entries;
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
  return OpenPcm<CaptureStream>(entries[device].Pcm, true);
}

OpenResult<PlaybackStream> AlsaDeviceLayer::OpenPlayback(int device, const WaveFormat& format) {
  if (format != StandardWaveFormat()) return OpenFailure<PlaybackStream>(DeviceBadFormat);
  const std::vector<AlsaDeviceEntry> entries = Entries(false);
  if (device < 0 || device >= static_cast<int>(entries.size())) return OpenFailure<PlaybackStream>(DeviceBadId);
  return OpenPcm<PlaybackStream>(entries[device].Pcm, false);
}

}  // namespace brevanto
