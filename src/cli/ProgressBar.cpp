/*
 * Draws a one-line text progress bar on the given stream, redrawing it in place with a carriage
 * return only when the whole percent changes.
 */
#include "cli/ProgressBar.h"

#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

constexpr int BarWidth = 40;

int PercentOf(double fraction) { return static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100)); }

}  // namespace

ProgressBar::ProgressBar(std::ostream& err, bool shown, std::string label)
    : err_(err), shown_(shown), label_(std::move(label)) {}

ProgressBar::~ProgressBar() {
  // A bar was drawn only once percent_ is 0 or more, so only then is its line ended with a
  // newline.
  if (shown_ && percent_ >= 0) err_ << '\n' << std::flush;
}

std::string ProgressBar::Text(const std::string& label, double fraction) {
  const int percent = PercentOf(fraction);
  // For example, a fraction of 0.375 gives 37 percent and 37 * 40 / 100 = 14 filled cells, and the
  // percent is padded to " 37%".
  const int filled = percent * BarWidth / 100;
  std::string percentText = std::to_string(percent);
  percentText.insert(0, 3 - percentText.size(), ' ');
  return label + " [" + std::string(filled, '#') + std::string(BarWidth - filled, '.') + "] " + percentText + "%";
}

void ProgressBar::Show(double fraction) {
  if (!shown_) return;
  const int percent = PercentOf(fraction);
  if (percent == percent_) return;
  percent_ = percent;
  err_ << '\r' << Text(label_, fraction) << std::flush;
}

}  // namespace brevanto
