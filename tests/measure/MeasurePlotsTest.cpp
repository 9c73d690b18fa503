// The sine sweep and averaged spectrum plots of the test windows.
#include "PlotFixture.h"
#include "graph/PlotFrame.h"
#include "measure/averaging/AveragingPlot.h"
#include "measure/sweep/SweepPlot.h"

namespace brevanto::test {
namespace {

class MeasurePlotsTest : public PlotFixture {
 protected:
  // The plots draw what their measurement copies, as the windows copy it.
  void DrawSineSweepLn(Canvas& canvas, SweepData& sweep, const GraphState& graph) {
    brevanto::DrawSineSweepLn(canvas, TakePlottedSweep(sweep), graph);
  }
  void DrawSpecAverLn(Canvas& canvas, const SignalState& s, const GraphState& graph) {
    AveragedSpectra averages = CopyAveragedSpectra(s);
    averages.RecDeviceName = Devices().RecDeviceName;
    averages.ShowGenerator = Display().AverageShowGenerator;
    averages.ShowRecordingDevice = Display().AverageShowRecDev;
    brevanto::DrawSpecAverLn(canvas, averages, graph);
  }
  SweepData& Sweep() { return sweep_; }

  SweepData sweep_;
  Canvas canvas_{MeasureImageWidth, MeasureImageHeight};
};

TEST_F(MeasurePlotsTest, SweepPointsLandOnTheLogAxes) {
  Sweep().SweepPoints = 3;
  Sweep().SweepFreqL[0] = 10;
  Sweep().SweepLevelL[0] = 0.032767f;
  Sweep().SweepFreqL[1] = 1000;
  Sweep().SweepLevelL[1] = 1;
  Sweep().SweepFreqL[2] = 20000;
  Sweep().SweepLevelL[2] = 32767;
  DrawSineSweepLn(canvas_, Sweep(), graph_);
  EXPECT_EQ(canvas_.Pixel(408, 307), Trace(2).Left);
  EXPECT_EQ(canvas_.Pixel(25, 403), Trace(2).Left);
  // The last point (657, 16) is the open end of the curve; the line reaches next to it.
  EXPECT_EQ(InkBox(canvas_, 640, 0, 673, 30, Trace(2).Left).Top, 17);
}

TEST_F(MeasurePlotsTest, SweepDrawsZeroFrequencyAt10HzAndStoresIt) {
  Sweep().SweepPoints = 3;
  Sweep().SweepFreqL = {10, 0, 1000};
  Sweep().SweepLevelL = {1, 1, 1};
  Sweep().SweepFreqR = {10, 1000, 0};
  Sweep().SweepLevelR = {32767, 32767, 32767};
  DrawSineSweepLn(canvas_, Sweep(), graph_);
  EXPECT_EQ(Sweep().SweepFreqL[1], 10);
  EXPECT_EQ(Sweep().SweepFreqR[2], 10);
  EXPECT_EQ(Sweep().SweepFreqR[1], 1000);
  // The left curve goes 10 Hz -> 10 Hz -> 1 kHz: along row 307 from the left edge.
  for (int x = 25; x < 408; ++x) ASSERT_EQ(canvas_.Pixel(x, 307), Trace(2).Left) << x;
}

TEST_F(MeasurePlotsTest, SweepWithoutPointsDrawsNoCurve) {
  for (int points : {0, 1}) {
    Sweep().SweepPoints = points;
    DrawSineSweepLn(canvas_, Sweep(), graph_);
    EXPECT_TRUE(InkBox(canvas_, 25, 16, 658, 404, Trace(2).Left).Empty()) << points;
    EXPECT_TRUE(InkBox(canvas_, 25, 16, 658, 404, Trace(2).Right).Empty()) << points;
  }
}

TEST_F(MeasurePlotsTest, AveragedCurvesUseTheirColoursAndShowSwitches) {
  struct Case {
    int scheme;
    size_t row;
    Rgb color;
  };
  // Generator curves take trace set 0 crosswise: left in Right, right in Left.
  const Case cases[] = {{DarkScheme, 0, 0x00FF00},  {DarkScheme, 1, 0xFFFF00},  {DarkScheme, 2, 0xFFFF00},
                        {DarkScheme, 3, 0x00FF00},  {LightScheme, 0, 0x00AF00}, {LightScheme, 1, 0x000000},
                        {LightScheme, 2, 0xB4B400}, {LightScheme, 3, 0x009600}};
  for (const Case& c : cases) {
    UseScheme(c.scheme);
    S().AvgSpectra[c.row][93] = 32767;  // about 1001 Hz
    DrawSpecAverLn(canvas_, S(), graph_);
    EXPECT_EQ(canvas_.Pixel(408, 16), c.color) << "row " << c.row;
    EXPECT_EQ(canvas_.Pixel(407, 300), c.color) << "row " << c.row;  // rising from bin 92

    (c.row < 2 ? Display().AverageShowGenerator : Display().AverageShowRecDev) = false;
    DrawSpecAverLn(canvas_, S(), graph_);
    EXPECT_EQ(canvas_.Pixel(407, 300), graph_.PlotColors.Background) << "row " << c.row;
  }
}

TEST_F(MeasurePlotsTest, AveragesBeforeAnyRunLieOnTheBottomRow) {
  DrawSpecAverLn(canvas_, S(), graph_);
  for (int x = 25; x < 657; ++x) ASSERT_EQ(canvas_.Pixel(x, 403), Trace(2).Right) << x;
  EXPECT_TRUE(InkBox(canvas_, 25, 16, 658, 403, Trace(2).Right).Empty());
}

// Generator header from column 150, recording device 2 a hundred pixels
// after its end.
TEST_F(MeasurePlotsTest, AveragedHeaderPlacesDeviceAfterGeneratorText) {
  S().GeneratorOn = true;
  SetGeneratorMode(S(), GeneratorMode::Sine);
  S().FreqL = S().FreqR = 1000;
  S().RecDeviceOpen[2] = true;
  Devices().RecDeviceName[2] = "Mic";
  DrawSpecAverLn(canvas_, S(), graph_);
  const int headerWidth = canvas_.TextWidth("Generator:Sine L-1000Hz, R-1000Hz");
  const Box header = InkBox(canvas_, 148, 0, 150 + headerWidth + 50, 14, Black);
  EXPECT_NEAR(header.Left, 150, 2);
  EXPECT_NEAR(header.Right, 150 + headerWidth, 3);
  const Box device = InkBox(canvas_, 150 + headerWidth + 50, 0, MeasureImageWidth, 14, Black);
  EXPECT_NEAR(device.Left, 250 + headerWidth, 2);
}

}  // namespace
}  // namespace brevanto::test
