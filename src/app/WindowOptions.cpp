/*
 * Parses the desktop program's own options into WindowOptions, or gives a one-line problem at the
 * first bad argument.
 */
#include "app/WindowOptions.h"

#include <algorithm>
#include <cstdlib>

namespace brevanto {

namespace {

constexpr double MaxAfterSeconds = 3600;

std::optional<double> AfterSeconds(const std::string& text) {
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  // Rejects empty text, trailing characters and values outside 0 to 3600. The negated form also
  // rejects NaN, whose comparisons are all false. For example, "2.5" gives 2.5, and "2s" stops at
  // 's' and gives nullopt.
  if (text.empty() || *end != '\0' || !(seconds >= 0 && seconds <= MaxAfterSeconds)) return std::nullopt;
  return seconds;
}

}  // namespace

const char* const WindowUsage = "usage: brevanto [--screenshot FILE [--after SECONDS] [--play]] | --version";

const char* const WindowOptionsHelp =
    "Options of the desktop program:\n"
    "  --screenshot FILE  start the window, save a PNG picture of it to FILE\n"
    "                     and end (works without a display)\n"
    "  --after SECONDS    with --screenshot: wait this long first, 0 to 3600\n"
    "                     (default 1)\n"
    "  --play             with --screenshot: open the playback device first\n"
    "  --version          print the version and end\n";

bool IsWindowOption(const std::string& word) {
  static const std::vector<std::string> options = {"--screenshot", "--after", "--play", "--version"};
  return std::find(options.begin(), options.end(), word) != options.end();
}

std::optional<WindowOptions> ParseWindowOptions(const std::vector<std::string>& args, std::string& problem) {
  WindowOptions options;
  bool afterOrPlay = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Whether a next argument exists to take as this option's value.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--version") {
      options.Version = true;
    } else if (arg == "--play") {
      // Remembered so the final check can catch --play or --after given without --screenshot.
      options.Play = afterOrPlay = true;
    } else if (arg == "--screenshot") {
      if (!hasValue || args[i + 1].empty()) {
        problem = "--screenshot needs the name of the PNG file to write";
        return std::nullopt;
      }
      // Steps past the file name so the loop never reads it as an option.
      options.ScreenshotFile = args[++i];
    } else if (arg == "--after") {
      const std::optional<double> seconds = hasValue ? AfterSeconds(args[i + 1]) : std::nullopt;
      if (!seconds) {
        problem = "--after needs a number of seconds from 0 to 3600";
        return std::nullopt;
      }
      options.Seconds = *seconds;
      afterOrPlay = true;
      ++i;
    } else {
      problem = "unknown option '" + arg + "'";
      return std::nullopt;
    }
  }
  // --version alone excuses a missing screenshot: "--play --version" passes, but "--play" alone
  // fails.
  if (afterOrPlay && options.ScreenshotFile.empty() && !options.Version) {
    problem = "--after and --play belong to --screenshot";
    return std::nullopt;
  }
  return options;
}

}  // namespace brevanto
