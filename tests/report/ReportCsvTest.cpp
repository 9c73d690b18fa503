// The curves as one long CSV table: its header, a row per point in the
// curves' order, and numbers that read the same in every locale.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "report/ReportCsv.h"

namespace brevanto::test {
namespace {

TEST(ReportCsv, WritesEveryPointOfEveryCurveWithCommasAndDecimalPoints) {
  report::Report r;
  r.Curves = {{"response", "", report::Channel::Left, "dB", {{20, -0.5}, {1000.25, 0}}},
              {"impulse", "", report::Channel::Right, "FS", {{-0.0226757, 1.5e-7}}, "ms"}};
  const std::string expected =
      "curve,channel,x,value\n"
      "response,left,20,-0.5\n"
      "response,left,1000.25,0\n"
      "impulse,right,-0.0226757,1.5e-07\n";
  EXPECT_EQ(report::ReportCsv(r), expected);
  // A decimal comma in the environment's locale changes nothing.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_EQ(report::ReportCsv(r), expected);
    std::setlocale(LC_NUMERIC, before.c_str());
  }
  EXPECT_EQ(report::ReportCsv({}), "curve,channel,x,value\n");
}

}  // namespace
}  // namespace brevanto::test
