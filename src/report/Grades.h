#pragma once
// Plain-words grades of the report's figures. The thresholds are the
// manual's table: a figure at or better than a column's limit earns that
// column's grade.

#include <span>
#include <string_view>

#include "report/ReportRecord.h"

namespace brevanto::report {

struct GradeLimits {
  std::string_view Rule;  // what is graded, e.g. "thd"
  std::string_view Unit;
  bool HigherIsBetter;
  double Excellent, VeryGood, Good, Average;  // worse than Average is poor
};

std::span<const GradeLimits> GradeTable();

// The grade of `value` by the table's row `rule`; Grade::None for a rule the
// table lacks.
Grade GradeOf(std::string_view rule, double value);

}  // namespace brevanto::report
