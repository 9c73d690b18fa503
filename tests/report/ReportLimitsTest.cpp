// A QA bench's limits file: what is refused, naming the line, and what is
// read, each as a table of files.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "report/ReportLimits.h"

namespace brevanto::test {
namespace {

TEST(ParseLimits, RefusesAMalformedLineNamingItAndWhy) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case cases[] = {
      {"thd_db 0\n", "line 1: expected 'name min max'"},
      {"thd_db\n", "line 1: expected 'name min max'"},
      {"thd_db 0 1 2\n", "line 1: expected 'name min max'"},
      {"thd -1 0\n", "line 1: no figure is called 'thd'"},
      {"thd_db_centre -1 0\n", "line 1: no figure is called 'thd_db_centre'"},
      {"THD_DB -1 0\n", "line 1: no figure is called 'THD_DB'"},
      {"noise_left -90 x\n", "line 1: 'x' is not a number"},
      {"noise_left -90,5 0\n", "line 1: '-90,5' is not a number"},
      {"noise_left 1e 2\n", "line 1: '1e' is not a number"},
      {"noise_left 0x10 20\n", "line 1: '0x10' is not a number"},
      {"noise_left nan 0\n", "line 1: 'nan' is not a number"},
      {"noise 0 -1\n", "line 1: min 0 is above max -1"},
      {"noise inf -inf\n", "line 1: min inf is above max -inf"},
      // Lines are counted as an editor counts them: comments, blank lines
      // and a last line without its newline too.
      {"# gate\n\nlatency 0 1\n  \nthd -1 0\n", "line 5: no figure is called 'thd'"},
      {"latency 0 1\r\nnoise 0\r\n", "line 2: expected 'name min max'"},
      {"latency 0 1\nnoise 1 0", "line 2: min 1 is above max 0"},
  };
  for (const Case& c : cases) {
    try {
      report::ParseLimits(c.Text);
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.Message) << c.Text;
    }
  }
}

TEST(ParseLimits, ReadsKeysNamesForBothChannelsAndSkipsComments) {
  struct Case {
    const char* Text;
    size_t Count;
    const char* FirstName;
    double FirstMin, FirstMax;
  };
  const Case cases[] = {
      {"", 0, "", 0, 0},
      {"# only a comment\n\n   \n", 0, "", 0, 0},
      {"thd_db_left -200 -80\n", 1, "thd_db_left", -200, -80},
      {"  thd_db\t-200   -80  \n", 1, "thd_db", -200, -80},
      {"latency 0 0\n", 1, "latency", 0, 0},
      {"level_right -3.5e0 .5\r\n", 1, "level_right", -3.5, 0.5},
      {"thd_db -inf -80\nnoise_left -200 -90\n", 2, "thd_db", -INFINITY, -80},
      {"thd_db -200 -80 # the bench's gate\n#latency 0 1\n", 1, "thd_db", -200, -80},
  };
  for (const Case& c : cases) {
    const std::vector<report::Limit> limits = report::ParseLimits(c.Text);
    ASSERT_EQ(limits.size(), c.Count) << c.Text;
    if (c.Count == 0) continue;
    EXPECT_EQ(limits[0].Name, c.FirstName) << c.Text;
    EXPECT_EQ(limits[0].Min, c.FirstMin) << c.Text;
    EXPECT_EQ(limits[0].Max, c.FirstMax) << c.Text;
  }
}

}  // namespace
}  // namespace brevanto::test
