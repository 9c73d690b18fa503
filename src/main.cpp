// The program: the command line when there are arguments for it, otherwise
// the main window on the real devices with the program's own options
// (app/WindowOptions.h).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <QMessageBox>
#include <QTimer>
#include <QtGlobal>

#include "app/MainController.h"
#include "app/ManualPath.h"
#include "app/WindowOptions.h"
#include "app/Workbench.h"
#include "cli/CommandLine.h"
#include "files/StartFolder.h"
#include "ui/CloseOnSignals.h"
#include "ui/ErrorHandler.h"
#include "ui/MainWindow.h"
#include "ui/MeasureWindows.h"
#include "ui/QtDesktop.h"
#include "ui/QtPrompter.h"

namespace brevanto {
namespace {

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

constexpr const char* DisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

bool HaveDisplay() {
  for (const char* name : DisplayVariables) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

QtMessageHandler qtMessages = nullptr;

// Qt ends the process from QApplication's constructor, with an abort, when
// no platform plugin reaches its display (one that is gone, a remote one
// that refuses). Whatever the platform, that end comes through here first:
// it becomes a plain failure that names the display and the ways to run
// without one.
void EndWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg || !message.contains("platform plugin")) {
    if (qtMessages) qtMessages(type, context, message);
    return;
  }
  std::string named;
  for (const char* name : DisplayVariables) {
    const char* value = std::getenv(name);
    if (value && *value) named += std::string(named.empty() ? "" : ", ") + name + "=" + value;
  }
  std::cerr << "brevanto: the window can not open its display (" << (named.empty() ? "none named" : named)
            << "). Without a display, 'brevanto --screenshot FILE.png' saves a picture of the window drawn "
               "offscreen (with DISPLAY and WAYLAND_DISPLAY unset, or QT_QPA_PLATFORM=offscreen), and the "
               "commands ('brevanto --help') need none.\n"
            << std::flush;
  std::_Exit(1);
}

int RunWindow(int argc, char** argv, const WindowOptions& shot) {
  qtMessages = qInstallMessageHandler(EndWithoutDisplay);
  BrevantoApplication app(argc, argv);
  qInstallMessageHandler(qtMessages);
  app.setApplicationName("Brevanto");
  app.setDesktopFileName(BREVANTO_APP_ID);  // lets the desktop match the window to its launcher and icon
  const bool screenshot = !shot.ScreenshotFile.empty();
  QtPrompter boxes;
  StderrPrompter console;
  Prompter& prompter = screenshot ? static_cast<Prompter&>(console) : boxes;
  QtDesktop desktop;

  std::unique_ptr<Workbench> workbench;
  try {
    workbench = std::make_unique<Workbench>(WorkbenchTime::Real, prompter);
  } catch (const std::exception& e) {
    std::cerr << "brevanto: " << e.what() << "\n";
    // Started from the desktop's menu, nobody reads standard error.
    if (!screenshot) QMessageBox::critical(nullptr, "Brevanto", QString::fromStdString(e.what()));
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
  MeasureWindows measureWindows({*workbench, prompter, LoadFormatSettings(), nullptr, {}}, &window);
  controller.SetMeasureWindows(&measureWindows);
  window.show();
  window.StartTimers();
  const CloseOnSignals closeOnSignals(window);

  int status = 0;
  if (screenshot) {
    if (shot.Play) {
      controller.BtnWOutOpenClick();
      window.Sync();
    }
    QTimer::singleShot(static_cast<int>(shot.Seconds * 1000), &window, [&] {
      if (!window.grab().save(QString::fromStdString(shot.ScreenshotFile), "PNG")) {
        std::cerr << "brevanto: can not write " << shot.ScreenshotFile << "\n";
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
  // No arguments, or the program's own options, start the window; every
  // other argument list is the command line's.
  if (argc > 1 && !brevanto::IsWindowOption(argv[1])) return brevanto::RunCommandLine(argc, argv);
  std::string problem;
  std::optional<brevanto::WindowOptions> options =
      brevanto::ParseWindowOptions(std::vector<std::string>(argv + 1, argv + argc), problem);
  if (!options) {
    std::cerr << "brevanto: " << problem << "\n" << brevanto::WindowUsage << "\n";
    return 2;
  }
  if (options->Version) {
    std::cout << "brevanto " BREVANTO_VERSION "\n" << std::flush;
    // Output nobody received is a failure, as for the commands.
    if (!std::cout || std::fflush(stdout) != 0) {
      std::cerr << "brevanto: can not write to standard output: " << std::strerror(errno) << "\n";
      return 1;
    }
    return 0;
  }
  if (!options->ScreenshotFile.empty()) {
    try {
      options->ScreenshotFile = brevanto::ResolveUserPath(options->ScreenshotFile);  // as meant where typed
    } catch (const std::exception& e) {
      std::cerr << "brevanto: --screenshot " << e.what() << "\n";
      return 1;
    }
  }
  if (!brevanto::HaveDisplay()) {
    if (options->ScreenshotFile.empty()) {
      std::cerr << "brevanto: no display (DISPLAY and WAYLAND_DISPLAY are unset); to get a picture of the window "
                   "without one, run: brevanto --screenshot FILE.png\n";
      return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  return brevanto::RunWindow(argc, argv, *options);
}
