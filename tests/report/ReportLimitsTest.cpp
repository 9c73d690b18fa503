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

TEST(ParseLimitsFile, ReadsMasksBesideLimitsAndRefusesAMalformedMaskNamingItsLine) {
  const report::LimitsFile file = report::ParseLimitsFile(
      "\xEF\xBB\xBF# a production mask\ncurve response 40 15000 -1 0.5\nthd_db -200 -80\n"
      "curve phase_left 100 1000 -20 20 # band two\ncurve step -1 10 -inf inf\n");
  ASSERT_EQ(file.Masks.size(), 3u);
  ASSERT_EQ(file.Figures.size(), 1u);
  EXPECT_EQ(file.Masks[0].Curve, "response");
  EXPECT_EQ(file.Masks[0].FromX, 40);
  EXPECT_EQ(file.Masks[0].ToX, 15000);
  EXPECT_EQ(file.Masks[0].Min, -1);
  EXPECT_EQ(file.Masks[0].Max, 0.5);
  EXPECT_EQ(file.Masks[1].Curve, "phase_left");
  EXPECT_EQ(file.Figures[0].Name, "thd_db");

  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case cases[] = {
      {"curve response 40 15000 -1\n", "line 1: expected 'curve NAME FMIN FMAX MIN MAX'"},
      {"curve response 40 15000 -1 1 2\n", "line 1: expected 'curve NAME FMIN FMAX MIN MAX'"},
      {"curve\n", "line 1: expected 'curve NAME FMIN FMAX MIN MAX'"},
      {"latency 0 1\ncurve responce 40 15000 -1 1\n", "line 2: no curve is called 'responce'"},
      {"curve response_centre 40 15000 -1 1\n", "line 1: no curve is called 'response_centre'"},
      {"curve thd_db 40 15000 -1 1\n", "line 1: no curve is called 'thd_db'"},
      {"curve response 40 15k -1 1\n", "line 1: '15k' is not a number"},
      {"curve response 15000 40 -1 1\n", "line 1: FMIN 15000 is above FMAX 40"},
      {"curve response 40 15000 1 -1\n", "line 1: min 1 is above max -1"},
      // The figures' own lines are still checked, where they stand.
      {"curve response 40 15000 -1 1\n\nthd -1 0\n", "line 3: no figure is called 'thd'"},
  };
  for (const Case& c : cases) {
    try {
      report::ParseLimitsFile(c.Text);
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.Message) << c.Text;
    }
  }
}

TEST(OutsideMasks, NamesTheCurveChannelFirstPointOutsideItsValueAndTheMask) {
  report::Report r;
  const auto curve = [](const char* name, report::Channel c, std::vector<report::CurvePoint> points) {
    return report::Curve{name, "", c, "dB", std::move(points)};
  };
  r.Curves = {curve("response", report::Channel::Left, {{20, -3}, {100, -0.5}, {1000, 0}, {10000, -1.5}, {15000, -4}}),
              curve("response", report::Channel::Right, {{20, -3}, {100, 0.2}, {1000, 0}, {10000, 0.1}}),
              curve("thd", report::Channel::Left, {{100, NAN}})};
  struct Case {
    const char* Name;
    std::vector<report::Mask> Masks;
    std::vector<std::string> Outside;
  };
  const Case cases[] = {
      {"Kept", {{"response", 50, 12000, -2, 0.5}}, {}},
      {"BandEdgesAreIn", {{"response", 100, 10000, -1.5, 0.2}}, {}},
      {"BrokenOnOneChannel",
       {{"response", 50, 20000, -2, 0.5}},
       {"response_left at 15000 Hz is -4 dB (mask 50 to 20000 Hz: -2 to 0.5 dB)"}},
      {"FirstPointOutsideOnly",
       {{"response_right", 20, 20000, -1, 0}},
       {"response_right at 20 Hz is -3 dB (mask 20 to 20000 Hz: -1 to 0 dB)"}},
      {"SeveralBands",
       {{"response_left", 20, 50, -3, 0}, {"response_left", 5000, 20000, -1, 1}},
       {"response_left at 10000 Hz is -1.5 dB (mask 5000 to 20000 Hz: -1 to 1 dB)"}},
      {"NoPointInTheBand",
       {{"response_right", 12000, 20000, -1, 1}},
       {"response_right has no point in the band (mask 12000 to 20000 Hz: -1 to 1 dB)"}},
      {"NotANumberIsOutside",
       {{"thd", 20, 20000, -200, 0}},
       {"thd_left at 100 Hz is nan dB (mask 20 to 20000 Hz: -200 to 0 dB)"}},
      {"Missing", {{"phase", 20, 20000, -90, 90}}, {"phase missing (mask 20 to 20000: -90 to 90)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(report::OutsideMasks(r, c.Masks), c.Outside) << c.Name;
}

}  // namespace
}  // namespace brevanto::test
