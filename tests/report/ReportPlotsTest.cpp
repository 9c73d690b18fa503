// What a point of a report plot reads, for the readout under the pointer.

#include <gtest/gtest.h>

#include <string>

#include "report/ReportPlots.h"

namespace brevanto::report {
namespace {

TEST(ReportPlotReadout, ReadsFrequencyAndLevelInsideThePlotAreaOnly) {
  Report r;
  r.Curves.push_back({"response", "Response", Channel::Left, "dB", {{20, -3}, {1000, 0}, {20000, 3}}});
  const PlotSpec& response = ReportPlots().at(0);
  ASSERT_EQ(response.Curve, "response");
  const struct {
    int X, Y;
    const char* Expected;
  } cases[] = {
      {52, 24, "20 Hz, 3.00 dB"},         // top left corner of the plot area
      {546, 286, "20.00 kHz, -3.00 dB"},  // bottom right
      {299, 155, "632 Hz, 0.00 dB"},      // the middle of a log axis: 20 Hz x 1000^0.5
      {51, 155, ""},                      // left of the area
      {299, 287, ""},                     // below it
  };
  for (const auto& c : cases) EXPECT_EQ(PlotReadout(r, response, c.X, c.Y), c.Expected) << c.X << "," << c.Y;
  EXPECT_EQ(PlotReadout(Report{}, response, 299, 155), "") << "nothing to read without a curve";
}

}  // namespace
}  // namespace brevanto::report
