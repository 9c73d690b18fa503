// The program: the command line when there are arguments for it, otherwise
// the main window on the real devices; `--screenshot FILE` runs the window
// for a moment, saves it as PNG and ends; `--version` prints the version.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include <QTimer>

#include "app/MainController.h"
#include "app/ManualPath.h"
#include "app/Workbench.h"
#include "cli/CommandLine.h"
#include "files/StartFolder.h"
#include "ui/ErrorHandler.h"
#include "ui/MainWindow.h"
#include "ui/MeasureWindows.h"
#include "ui/QtDesktop.h"
#include "ui/QtPrompter.h"

namespace brevanto {
namespace {

struct ScreenshotRequest {
  std::string File;
  double Seconds = 1.0;
  bool Play = false;  // open the playback device first, so the recording panel has a signal
};

// Writes what would have been a message box to standard error: a screenshot
// run has nobody to answer, and a box would hide the window.
class StderrPrompter final : public Prompter {
 public:
  void Message(const std::string& text) override { std::cerr << "brevanto: " << text << "\n"; }
  bool Confirm(const std::string& text) override {
    std::cerr << "brevanto: " << text << " (answered No)\n";
    return false;
  }
};

int Usage(const std::string& problem) {
  std::cerr << "brevanto: " << problem << "\n"
            << "usage: brevanto [--screenshot FILE [--after SECONDS] [--play]]\n";
  return 2;
}

// Parses the window's own options; nullopt with `status` set on a mistake.
std::optional<ScreenshotRequest> ParseWindowOptions(int argc, char** argv, int& status) {
  ScreenshotRequest request;
  bool wanted = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--screenshot" && i + 1 < argc) {
      request.File = ResolveUserPath(argv[++i]);
      wanted = true;
    } else if (arg == "--after" && i + 1 < argc) {
      char* end = nullptr;
      request.Seconds = std::strtod(argv[++i], &end);
      if (*end != '\0' || !(request.Seconds >= 0 && request.Seconds <= 3600)) {
        status = Usage("--after needs a number of seconds from 0 to 3600");
        return std::nullopt;
      }
    } else if (arg == "--play") {
      request.Play = true;
    } else {
      status = Usage("unknown option " + arg);
      return std::nullopt;
    }
  }
  if (!wanted && argc > 1) {
    status = Usage("--after and --play belong to --screenshot");
    return std::nullopt;
  }
  status = 0;
  return request;
}

bool HaveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

int RunWindow(int argc, char** argv, const ScreenshotRequest& shot) {
  BrevantoApplication app(argc, argv);
  app.setApplicationName("Brevanto");
  app.setDesktopFileName(BREVANTO_APP_ID);  // lets the desktop match the window to its launcher and icon
  const bool screenshot = !shot.File.empty();
  QtPrompter boxes;
  StderrPrompter console;
  Prompter& prompter = screenshot ? static_cast<Prompter&>(console) : boxes;
  QtDesktop desktop;

  std::unique_ptr<Workbench> workbench;
  try {
    workbench = std::make_unique<Workbench>(WorkbenchTime::Real, prompter);
  } catch (const std::exception& e) {
    std::cerr << "brevanto: " << e.what() << "\n";
    return 2;
  }

  MainPlots plots;
  const std::string help =
      FindManual(QCoreApplication::applicationDirPath().toStdString(), BREVANTO_MANUAL_DIR).string();
  MainController controller({*workbench, plots, desktop, help});
  MainWindow window(controller, plots, prompter);
  boxes.SetOwner(&window);
  desktop.SetOwner(&window);
  window.Create();
  MeasureWindows measureWindows({workbench->GetEngine(), prompter, LoadFormatSettings(), nullptr, {}}, &window);
  controller.SetMeasureWindows(&measureWindows);
  window.show();
  window.StartTimers();

  int status = 0;
  if (screenshot) {
    if (shot.Play) {
      controller.BtnWOutOpenClick();
      window.Sync();
    }
    QTimer::singleShot(static_cast<int>(shot.Seconds * 1000), &window, [&] {
      if (!window.grab().save(QString::fromStdString(shot.File), "PNG")) {
        std::cerr << "brevanto: cannot write " << shot.File << "\n";
        status = 1;
      }
      window.close();
    });
  }
  const int loop = app.exec();
  window.close();  // runs the close query if the loop ended some other way
  controller.SetMeasureWindows(nullptr);
  controller.FormDestroy();
  return status ? status : loop;
}

}  // namespace
}  // namespace brevanto

int main(int argc, char** argv) {
  brevanto::StartFolder();  // before anything could move the process elsewhere
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "brevanto " BREVANTO_VERSION "\n";
    return 0;
  }
  // No arguments, or the window's own --screenshot, start the window; every
  // other argument list is the command line's.
  const bool windowOptions = argc > 1 && std::string(argv[1]) == "--screenshot";
  if (!windowOptions) {
    const int command = brevanto::RunCommandLine(argc, argv);
    if (command >= 0) return command;
  }
  int status = 0;
  const std::optional<brevanto::ScreenshotRequest> shot = brevanto::ParseWindowOptions(argc, argv, status);
  if (!shot) return status;
  if (!brevanto::HaveDisplay()) {
    if (shot->File.empty()) {
      std::cerr << "brevanto: no display (DISPLAY and WAYLAND_DISPLAY are unset); to get a picture of the window "
                   "without one, run: brevanto --screenshot FILE.png\n";
      return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  return brevanto::RunWindow(argc, argv, *shot);
}
