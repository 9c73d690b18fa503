#pragma once
// A one-line progress bar on standard error for runs in real time, redrawn
// in place with a carriage return; shown only on a terminal, so logs and
// pipes get no control characters.

#include <ostream>
#include <string>

namespace brevanto {

class ProgressBar {
 public:
  ProgressBar(std::ostream& err, bool shown, std::string label);
  // Ends the bar's line, so what follows starts on a line of its own.
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // `fraction` from 0 to 1; redraws only when the whole percent changes.
  void Show(double fraction);

  // The bar's text for a fraction, without the carriage return.
  static std::string Text(const std::string& label, double fraction);

 private:
  std::ostream& err_;
  bool shown_;
  std::string label_;
  int percent_ = -1;
};

}  // namespace brevanto
