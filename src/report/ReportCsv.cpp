#include "report/ReportCsv.h"

namespace brevanto::report {

std::string ReportCsv(const Report& r) {
  // Curve names and channels are the program's own words: no field needs
  // quoting.
  std::string csv = "curve,channel,x,value\n";
  for (const Curve& c : r.Curves) {
    const std::string prefix = c.Name + "," + std::string(ChannelName(c.Of)) + ",";
    for (const CurvePoint& p : c.Points) csv += prefix + FigureNumber(p.Hz, 8) + "," + FigureNumber(p.Value, 8) + "\n";
  }
  return csv;
}

}  // namespace brevanto::report
