#include "measure/SpectrumAveraging.h"

#include "engine/Spectrum.h"

namespace brevanto {

SpectrumAveraging::SpectrumAveraging(Engine& engine, StampSource stamp)
    : engine_(engine), stamp_(std::move(stamp)) {}

void SpectrumAveraging::Show() {
  auto lock = engine_.Lock();
  engine_.State().TestStamp = stamp_();
}

void SpectrumAveraging::ToggleStart() {
  auto lock = engine_.Lock();
  SignalState& s = engine_.State();
  if (s.AveragingOn) {
    StopAveraging(s);
    s.TestStamp = stamp_();
    startCaption_ = "Start";
  } else {
    StartAveraging(s);
    startCaption_ = "Stop";
  }
}

void SpectrumAveraging::Close() {
  auto lock = engine_.Lock();
  StopAveraging(engine_.State());
  startCaption_ = "Start";
}

void SpectrumAveraging::SetShowGenerator(bool show) {
  auto lock = engine_.Lock();
  engine_.State().AverageShowGenerator = show;
}

void SpectrumAveraging::SetShowRecordingDevice(bool show) {
  auto lock = engine_.Lock();
  engine_.State().AverageShowRecDev = show;
}

void SpectrumAveraging::Refresh() {
  auto lock = engine_.Lock();
  countText_ = std::to_string(engine_.State().AvgCount);
}

bool SpectrumAveraging::Running() {
  auto lock = engine_.Lock();
  return engine_.State().AveragingOn;
}

}  // namespace brevanto
