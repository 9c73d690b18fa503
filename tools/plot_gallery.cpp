// Writes every plot kind of the demonstration scene in both colour schemes
// to PNG files, and the four main-window panels as one picture per scheme.
//
//   plot_gallery OUTPUT_FOLDER

#include <cstdio>
#include <exception>
#include <string>

#include <QGuiApplication>

#include "graph/GraphState.h"
#include "tools/DemoScenes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plot_gallery OUTPUT_FOLDER\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const std::string folder = argv[1];
  try {
    for (int scheme : {brevanto::DarkScheme, brevanto::LightScheme}) {
      for (const brevanto::NamedPlot& plot : brevanto::RenderDemoPlots(scheme)) {
        const std::string path = folder + "/" + plot.Name + ".png";
        if (!plot.Image.save(QString::fromStdString(path), "PNG")) throw std::runtime_error("Cannot write " + path);
      }
      const std::string path = folder + "/plots-" + brevanto::SchemeName(scheme) + ".png";
      if (!brevanto::RenderMainPanels(scheme).save(QString::fromStdString(path), "PNG")) {
        throw std::runtime_error("Cannot write " + path);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plot_gallery: %s\n", e.what());
    return 1;
  }
  return 0;
}
