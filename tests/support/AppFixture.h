#pragma once
// A main-window controller on a simulated workbench with the virtual
// devices: a scratch output folder and settings file, a prompter that keeps
// what it was told, a desktop that records its calls, and a device layer
// whose lists can grow and shrink as if devices were plugged in.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QSettings>

#include "ScriptedPrompter.h"
#include "TempDir.h"
#include "app/MainController.h"
#include "audio/VirtualDevices.h"

namespace brevanto::test {

class RecordingDesktop final : public Desktop {
 public:
  std::optional<std::string> BrowseForFolder(const std::string&, const std::string& start) override {
    BrowseStarts.push_back(start);
    return PickedFolder;
  }
  bool OpenWithViewer(const std::string& path) override {
    Opened.push_back(path);
    return ViewerFound;
  }
  std::string FindProgram(const std::string&) override { return InstalledProgram; }
  void StartProgram(const std::string& program, const std::vector<std::string>& arguments) override {
    Started.push_back(program);
    for (const std::string& a : arguments) Started.push_back(a);
  }

  std::optional<std::string> PickedFolder;
  std::string InstalledProgram;
  bool ViewerFound = true;
  std::vector<std::string> BrowseStarts, Opened, Started;
};

// The virtual devices, with a made-up extra device of either kind that can
// be plugged in (listed last, so the indices of the others stay) and the
// last virtual recording device that can be unplugged.
class PluggableLayer final : public DeviceLayer {
 public:
  explicit PluggableLayer(Clock& clock) : virtual_(clock, VirtualConfig{}) {}

  std::vector<DeviceCaps> CaptureDevices() override {
    std::vector<DeviceCaps> list = virtual_.CaptureDevices();
    if (UnplugLastCapture) list.pop_back();
    if (ExtraCapture) list.push_back({"USB Microphone", Format44Stereo16});
    return list;
  }
  std::vector<DeviceCaps> PlaybackDevices() override {
    std::vector<DeviceCaps> list = virtual_.PlaybackDevices();
    if (ExtraPlayback) list.push_back({"USB Headset", Format44Stereo16});
    return list;
  }
  OpenResult<CaptureStream> OpenCapture(int device, const WaveFormat& format) override {
    return virtual_.OpenCapture(device, format);
  }
  OpenResult<PlaybackStream> OpenPlayback(int device, const WaveFormat& format) override {
    return virtual_.OpenPlayback(device, format);
  }

  bool UnplugLastCapture = false, ExtraCapture = false, ExtraPlayback = false;

 private:
  VirtualDeviceLayer virtual_;
};

// The user's configuration folder, for the settings and the desktop's
// folder names. Qt keeps the settings' folder from its first use, so it is
// told again for each test.
inline void UseConfigFolder(const std::string& folder) {
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder));
}

class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    UseConfigFolder(config_.Path());
    workbench_ = std::make_unique<Workbench>(WorkbenchTime::Simulated, prompter_, [this](Clock& clock) {
      auto layer = std::make_unique<PluggableLayer>(clock);
      layer_ = layer.get();
      return layer;
    });
    controller_ = std::make_unique<MainController>(
        MainController::Services{*workbench_, plots_, desktop_, "/opt/brevanto/brevanto.html"});
  }

  // Start-up as the program does it, into the scratch output folder.
  void Create() {
    workbench_->Settings().OutputFolder = folder_.Path();  // as if stored
    controller_->FormCreate();
    workbench_->SetTimers({[this] { controller_->Timer100msTimer(); }, [this] { controller_->TimerStatusTimer(); }});
  }

  void Run(int ms) { workbench_->AdvanceMillis(ms); }
  // The desktop's music folder, as the user's folder settings name it.
  void SetMusicFolder(const std::string& path) {
    std::ofstream(config_.Path() + "/user-dirs.dirs") << "XDG_MUSIC_DIR=\"" << path << "\"\n";
  }
  SignalState& State() { return workbench_->GetEngine().State(); }
  RecordFiles& Files() { return workbench_->GetRecorder().Files(); }
  DisplaySettings& Display() { return workbench_->Display(); }
  const MainView& View() { return controller_->View(); }
  MainController& Window() { return *controller_; }
  int Count(const std::string& message) {
    int n = 0;
    for (const std::string& m : prompter_.Messages) n += m == message;
    return n;
  }

  TempDir config_, folder_;
  ScriptedPrompter prompter_;
  RecordingDesktop desktop_;
  PluggableLayer* layer_ = nullptr;
  std::unique_ptr<Workbench> workbench_;
  MainPlots plots_;
  std::unique_ptr<MainController> controller_;
};

}  // namespace brevanto::test
