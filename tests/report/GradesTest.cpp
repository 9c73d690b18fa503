/*
 * Checks GradeOf, which maps a rule name and a value to a Grade. Lower is better for thd, thdn and
 * noise, and higher is better for dynamic_range. A value exactly on a limit earns that grade, and
 * level is never graded. It then checks that every row in GradeTable() steps from Excellent to
 * Average in its one direction.
 */
#include <gtest/gtest.h>

#include "report/Grades.h"

namespace brevanto::test {
namespace {

using report::Grade;

TEST(Grades, ALimitEarnsItsGradeAndTheDirectionFollowsTheFigure) {
  struct Case {
    const char* Rule;
    double Value;
    Grade Expected;
  };
  const Case cases[] = {
      {"thd", -115, Grade::Excellent},
      {"thd", -110, Grade::Excellent},
      {"thd", -109.9, Grade::VeryGood},
      {"thd", -60, Grade::Average},
      {"thd", -20, Grade::Poor},
      {"dynamic_range", 124, Grade::Excellent},  // a current ADC
      {"dynamic_range", 85, Grade::Average},
      {"dynamic_range", 60, Grade::Poor},
      // The best a 16-bit loop reads is no better than very good.
      {"dynamic_range", 100.1, Grade::VeryGood},
      {"thdn", -95.7, Grade::VeryGood},
      {"noise", -101, Grade::VeryGood},
      {"glitches", 0, Grade::Excellent},
      {"glitches", 1, Grade::Poor},
      {"level", -3, Grade::None},
  };
  // For example, -110 is Excellent while -109.9 is only VeryGood, so the Excellent limit is
  // inclusive.
  for (const Case& c : cases) EXPECT_EQ(report::GradeOf(c.Rule, c.Value), c.Expected) << c.Rule << " " << c.Value;
}

TEST(Grades, EveryRowRunsFromExcellentToAverageInOneDirection) {
  for (const report::GradeLimits& g : report::GradeTable()) {
    const double steps[] = {g.Excellent, g.VeryGood, g.Good, g.Average};
    // Each step is compared with the one before: no higher when higher is better, no lower
    // otherwise. Equal steps pass.
    for (int i = 1; i < 4; ++i) {
      EXPECT_TRUE(g.HigherIsBetter ? steps[i] <= steps[i - 1] : steps[i] >= steps[i - 1]) << g.Rule;
    }
  }
}

}  // namespace
}  // namespace brevanto::test
