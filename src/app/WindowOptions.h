#pragma once
// The desktop program's own options, which the command line's commands do
// not take: --screenshot FILE with --after SECONDS and --play, and
// --version. Checked before any window opens, so a mistake is one line on
// standard error and status 2, never a window that waits for nothing.

#include <optional>
#include <string>
#include <vector>

namespace brevanto {

struct WindowOptions {
  std::string ScreenshotFile;  // empty: no screenshot, the window runs until closed
  double Seconds = 1.0;
  bool Play = false;  // open the playback device first, so the recording panel has a signal
  bool Version = false;
};

// True when `word`, the first argument, is one of the program's own
// options rather than a command's.
bool IsWindowOption(const std::string& word);

// The options in `args` (without the program name), or nullopt with
// `problem` set to a one-line reason.
std::optional<WindowOptions> ParseWindowOptions(const std::vector<std::string>& args, std::string& problem);

// The usage line of these options, and their lines for the program's help.
extern const char* const WindowUsage;
extern const char* const WindowOptionsHelp;

}  // namespace brevanto
