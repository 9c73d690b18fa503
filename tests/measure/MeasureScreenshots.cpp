// Renders the four measurement windows on the virtual devices for the help:
// measure_screenshots <folder> writes sine-sweep.png, averaging.png,
// localization.png and convert-mp3.png there.

#include <iostream>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>

#include "MeasureBench.h"

namespace brevanto {
namespace {

// Shows the window and processes pending events so it is laid out and painted before being grabbed
// as PNG. A failed write is printed and returns false.
bool Save(QWidget& window, const std::string& path) {
  window.show();
  QApplication::processEvents();
  const bool saved = window.grab().save(QString::fromStdString(path), "PNG");
  if (!saved) std::cerr << "cannot write " << path << "\n";
  return saved;
}

// Runs 250 ms with the loopback device open before starting, so the sweep starts on a running
// bench.
bool ShotSineSweep(const std::string& folder) {
  MeasureBench m;
  m.OpenPlayback();
  m.OpenRecording(MeasureBench::Loopback);
  m.windows.ShowSineSweep();
  m.Run(250);
  m.windows.Sine().BtnStartClick();
  m.Run(100000);  // stopped part way, as a user would see it running
  return Save(m.windows.Sine(), folder + "/sine-sweep.png");
}

// The generator frequencies are set under the engine lock before the devices open, so the averaged
// spectrum shows 1 kHz left and 3 kHz right.
bool ShotAveraging(const std::string& folder) {
  MeasureBench m;
  {
    auto lock = m.bench.GetEngine().Lock();
    m.State().FreqL = 1000;
    m.State().FreqR = 3000;
  }
  m.OpenPlayback();
  m.OpenRecording(MeasureBench::Loopback);
  m.windows.ShowAveraging();
  m.windows.Average().BtnStartClick();
  m.Run(5000);
  return Save(m.windows.Average(), folder + "/averaging.png");
}

bool ShotLocalization(const std::string& folder) {
  MeasureBench m("mic_cm=12,room_c=343");
  {
    auto lock = m.bench.GetEngine().Lock();
    SetGeneratorMode(m.State(), GeneratorMode::Pulses);
  }
  m.OpenPlayback();
  m.OpenRecording(MeasureBench::RoomMic);
  m.windows.ShowLocalization();
  m.windows.Pulse().findChild<QLineEdit*>("LabEditVelocity")->setText("343");
  m.Run(2000);
  return Save(m.windows.Pulse(), folder + "/localization.png");
}

// No device is opened, and the window only shows the stored recording path.
bool ShotConvertMp3(const std::string& folder) {
  MeasureBench m;
  {
    auto lock = m.bench.GetEngine().Lock();
    m.State().RecordFilePath = "/home/user/Music/record004.wav";
  }
  m.windows.ShowConvertMp3();
  return Save(m.windows.Mp3(), folder + "/convert-mp3.png");
}

}  // namespace
}  // namespace brevanto

// The offscreen platform must be set before QApplication is created, so no display is needed. The
// shots run in order and stop at the first failure. The exit code is 1 if any shot failed, and the
// folder defaults to the current one.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string folder = argc > 1 ? argv[1] : ".";
  const bool ok = brevanto::ShotSineSweep(folder) && brevanto::ShotAveraging(folder) &&
                  brevanto::ShotLocalization(folder) && brevanto::ShotConvertMp3(folder);
  return ok ? 0 : 1;
}
