/*
 * Writes the engine's messages and questions to the error stream, each as one line with the
 * program's prefix, under a lock; each question is shown and answered No.
 */
#include "cli/CliPrompter.h"

namespace brevanto {

std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      // Line breaks become one blank, with no blank doubled: "a\r\nb" gives "a b"; leading breaks
      // add nothing, and trailing blanks are cut below.
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

void CliPrompter::Message(const std::string& text) {
  std::lock_guard<std::mutex> guard(mutex_);
  err_ << "brevanto: " << OneLine(text) << '\n' << std::flush;
}

bool CliPrompter::Confirm(const std::string& text) {
  std::lock_guard<std::mutex> guard(mutex_);
  err_ << "brevanto: " << OneLine(text) << " (answered No: no one to ask)\n" << std::flush;
  return false;
}

}  // namespace brevanto
