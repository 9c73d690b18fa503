#include "audio/WaveIn.h"

#include "engine/Blocks.h"
#include "engine/LoopMarker.h"

namespace brevanto {

namespace {

// True when `a` was queued before `b`; the counters may wrap.
bool QueuedBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

}  // namespace

WaveIn::~WaveIn() {
  for (Slot& slot : slots_) {
    if (slot.Device) slot.Device->Reset();
  }
}

int WaveIn::RecordingDeviceCount() { return static_cast<int>(layer_.CaptureDevices().size()); }

void WaveIn::ListRecordingDevices() {
  devices_.InDeviceCount = StoreCapsRecords(layer_.CaptureDevices(), devices_.InCaps);
}

OpenStatus WaveIn::OpenRecordingDevice(SignalState& s, int slot, int device) {
  if (!ValidSlot(slot)) return OpenRefusal(DeviceBadId);
  if (s.RecDeviceOpen[slot]) return {};
  if (!HasCapsRecord(device)) return OpenRefusal(DeviceBadId);
  // Every flag from 44.1 kHz stereo 16-bit up stands for it or a higher rate.
  // A device that did not answer when listed has no formats; the layer
  // refuses it, and says why.
  const DeviceCaps& caps = devices_.InCaps[device + 1];
  if (caps.Answering && caps.Formats < Format44Stereo16) return OpenRefusal(DeviceBadFormat);
  OpenResult<CaptureStream> opened = layer_.OpenCapture(device, StandardWaveFormat());
  lastResult_ = opened.Code;
  if (opened.Code != DeviceOk || !opened.Device) {
    prompter_.Message(opened.Text);
    prompter_.Message("ErrorCode - " + std::to_string(opened.Code));
    return {opened.Code, opened.Text};
  }
  Slot& open = slots_[slot];
  open.Device = std::move(opened.Device);
  open.BufferCounter = 0;
  QueueCaptureBuffer(s, slot, 0);
  QueueCaptureBuffer(s, slot, 1);
  if (slot == 2) RestartCaptureCount(s.Loop);
  devices_.RecDeviceName[slot] = caps.ProductName;
  s.History[slot].Clear();
  s.RecDeviceOpen[slot] = true;  // last: from now on the tick collects
  return {};
}

void WaveIn::QueueCaptureBuffer(DeviceState& d, int slot, int b) {
  if (!ValidSlot(slot) || (b != 0 && b != 1)) return;
  Slot& open = slots_[slot];
  if (!open.Device) return;
  ++open.BufferCounter;
  WaveHeader& h = open.Headers[b];
  h.Data = CaptureBuffer(d, slot, b);
  h.BufferLength = uint32_t{BlockBytes};
  h.BytesRecorded.store(0, std::memory_order_relaxed);
  h.User = open.BufferCounter;
  h.Flags.store(0, std::memory_order_relaxed);
  h.StartMicros.store(-1, std::memory_order_relaxed);
  open.Device->AddBuffer(h);
  open.Device->Start();
}

BlockList WaveIn::FullCaptureBuffers(const DeviceState& d, int slot) {
  BlockList full;
  if (!ValidSlot(slot) || !d.RecDeviceOpen[slot]) return full;
  Slot& open = slots_[slot];
  open.Device->Poll();
  const uint32_t bytes = uint32_t{BlockBytes};
  const bool full0 = open.Headers[0].Recorded() == bytes;
  const bool full1 = open.Headers[1].Recorded() == bytes;
  if (full0 && full1) {
    // The tick came late: the device filled them in the order they were queued.
    const int first = QueuedBefore(open.Headers[1].User, open.Headers[0].User) ? 1 : 0;
    full.Add(first);
    full.Add(1 - first);
  } else if (full0) {
    full.Add(0);
  } else if (full1) {
    full.Add(1);
  }
  return full;
}

int64_t WaveIn::RecordedAtMicros(int slot, int b) const {
  return ValidSlot(slot) && (b == 0 || b == 1) ? slots_[slot].Headers[b].Started() : -1;
}

StreamTiming WaveIn::Timing(int slot) const {
  return ValidSlot(slot) && slots_[slot].Device ? slots_[slot].Device->Timing() : StreamTiming{};
}

bool WaveIn::HasTickSlack(int slot) const {
  return ValidSlot(slot) && slots_[slot].Device && slots_[slot].Device->HasTickSlack();
}

void WaveIn::CloseRecordingDevice(DeviceState& d, int slot) {
  if (!ValidSlot(slot) || !d.RecDeviceOpen[slot]) return;
  d.RecDeviceOpen[slot] = false;  // first: later ticks leave the slot alone
  Slot& open = slots_[slot];
  open.Device->Reset();
  open.Device.reset();
}

uint32_t WaveIn::Overruns(int slot) const {
  return ValidSlot(slot) && slots_[slot].Device ? slots_[slot].Device->Overruns() : 0;
}

}  // namespace brevanto
