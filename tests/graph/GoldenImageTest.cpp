// Every plot kind of the demonstration scene, pixel for pixel against the
// pictures that scripts/make-golden-plots.sh wrote. A difference is written
// next to the build for inspection; the reference is never rewritten here.
#include <filesystem>

#include <gtest/gtest.h>
#include <QImage>

#include "graph/GraphState.h"
#include "tools/DemoScenes.h"

namespace brevanto {
namespace {

TEST(GoldenImageTest, EveryPlotKindMatchesItsReferencePicture) {
  for (int scheme : {DarkScheme, LightScheme}) {
    for (const NamedPlot& plot : RenderDemoPlots(scheme)) {
      const std::string path = std::string(GRAPH_GOLDEN_DIR) + "/" + plot.Name + ".png";
      const QImage expected = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
      ASSERT_FALSE(expected.isNull()) << "missing " << path;
      ASSERT_EQ(expected.size(), plot.Image.size()) << plot.Name;

      int differing = 0;
      std::string first;
      for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
          if ((expected.pixel(x, y) & 0xFFFFFFu) == (plot.Image.pixel(x, y) & 0xFFFFFFu)) continue;
          if (differing++ == 0) first = std::to_string(x) + "," + std::to_string(y);
        }
      }
      if (differing > 0) plot.Image.save(QString::fromStdString(plot.Name + "-actual.png"));
      EXPECT_EQ(differing, 0) << plot.Name << ": first difference at " << first << "; actual picture in "
                              << std::filesystem::current_path().string() << "/" << plot.Name << "-actual.png";
    }
  }
}

}  // namespace
}  // namespace brevanto
