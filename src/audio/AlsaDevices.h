#pragma once
// The system's sound devices through ALSA: the default device first, then
// the sound servers' devices "pulse" and "pipewire" when they answer, then
// every PCM device of every card (its hw device when that does 44.1 kHz
// stereo 16-bit natively, otherwise its plughw device, which converts).
//
// Each device is probed once, on a thread of its own, and the answer kept,
// so listing again only walks the cards. A listing waits for its probes no
// longer than AlsaAnswerDeadline: a device whose probe has not answered by
// then (a stuck sound server) is listed in its place as not answering, and
// later listings do not wait for it again; its answer is used once it comes.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "audio/DeviceLayer.h"

namespace brevanto {

struct AlsaDeviceEntry {
  std::string Pcm;  // the name ALSA opens, e.g. "plughw:0,0"
  DeviceCaps Caps;
};

// The ALSA streams' buffering: as little as keeps a sound server's loop free
// of underruns on a 2-core machine with both cores busy, so a tone reaches
// the loop and comes back soon (through PulseAudio's null sink, a round trip
// of about 150 ms with periods of 10 ms, 200 ms with the server periods
// below; buffers of 60 to 100 ms, or periods of 25 ms while the I/O thread
// still polled every 10 ms, ran dry there now and then). The playback I/O
// thread is woken every period and keeps the buffer topped up; the capture
// one when a third of the buffer is full.
constexpr unsigned StreamBufferMicros = 150000;
constexpr unsigned StreamPeriodMicros = 10000;
// A sound server's device (an ALSA I/O plugin: pulse, pipewire, jack) runs
// the same 10 ms periods, though each is a message through the server: with
// 50 ms periods the playing and recording times it tells are placed only to
// within a period, and the report's capture came out 40 ms off its stimulus.
// Streams asked for untimed (BufferRequest::Timed false) take the long
// periods there: every period wakes the server, its client thread and our
// I/O thread, so 10 ms periods cost those a few percent of a core. The
// playback buffer keeps two periods of slack against a late wake-up; a
// capture buffer holds audio only until the thread reads it, so a long one
// adds no latency, and it is read a third at a time as on every device.
constexpr unsigned UntimedServerPeriodMicros = 100000;
constexpr unsigned UntimedServerPlaybackBufferMicros = 300000;
constexpr unsigned UntimedServerCaptureBufferMicros = 300000;

class AlsaDeviceLayer final : public DeviceLayer {
 public:
  AlsaDeviceLayer();
  std::vector<DeviceCaps> CaptureDevices() override;
  std::vector<DeviceCaps> PlaybackDevices() override;
  OpenResult<CaptureStream> OpenCapture(int device, const WaveFormat& format) override;
  OpenResult<PlaybackStream> OpenPlayback(int device, const WaveFormat& format) override;
  std::vector<std::string> ListingProblems() override;
  // A PCM name not listed (a plugin such as "dmix" or "sysdefault", a device
  // of the user's own ALSA configuration) is probed as any other and then
  // listed after the cards' devices, named by its PCM name.
  std::optional<OpenStatus> AddNamedDevice(bool capture, const std::string& name) override;
  void RequestBuffering(const BufferRequest& request) override;
  // A sound server's device takes longer periods for untimed streams.
  bool TimingSetsBuffering() override { return true; }
  // On each card's own device (hw, not its converting plughw twin).
  OpenResult<DuplexRun> OpenDuplex(int playback, int capture, const DuplexPlan& plan) override;

  // The listed devices with their ALSA names, capture or playback.
  std::vector<AlsaDeviceEntry> Entries(bool capture);

  // What the probe threads share with the layer, so a probe stuck on a
  // sound server may outlive it.
  struct Probes;

 private:
  std::shared_ptr<Probes> probes_;
  BufferRequest buffering_;
};

}  // namespace brevanto
