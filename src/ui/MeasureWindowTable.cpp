/*
 * Builds the window table once, on first call, from each window's line function, in timer and
 * closing order.
 */
#include "ui/MeasureWindowTable.h"

namespace brevanto {

const std::vector<MeasureWindowLine>& MeasureWindowTable() {
  static const std::vector<MeasureWindowLine> table = {
      SweepWindowLine(), AveragingWindowLine(), LocalizationWindowLine(), ConvertMp3WindowLine(), ReportWindowLine()};
  return table;
}

}  // namespace brevanto
