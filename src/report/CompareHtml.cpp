/*
 * Builds one HTML page that compares two saved reports. It shows a table of what each report was
 * measured with, then the comparison's warnings, then one row per figure delta with the A reading,
 * the B reading and B minus A, and then every plot from ReportPlots drawn from A's record with B's
 * record laid over it. Free text goes through HtmlEscaped and numbers through FigureNumber, so the
 * page's own markup is the only raw HTML.
 */
#include "report/CompareHtml.h"

#include <sstream>

#include "report/ReportFiles.h"
#include "report/ReportPlots.h"

namespace brevanto::report {

namespace {

// A measured value comes first, then a lower or upper bound. The "<" and ">" are written as
// entities because this text goes into the page unescaped.
std::string Reading(const SavedFigure& f) {
  if (f.Value) return FigureNumber(*f.Value);
  if (f.Below) return "&lt; " + FigureNumber(*f.Below);
  return f.Above ? "&gt; " + FigureNumber(*f.Above) : "not measured";
}

// Same order for the difference: an exact delta, then a delta known only as a bound, and "unknown"
// when the comparison holds neither.
std::string Difference(const FigureDelta& d) {
  if (d.Delta) return FigureNumber(*d.Delta);
  if (d.DeltaAbove) return "&gt; " + FigureNumber(*d.DeltaAbove);
  return d.DeltaBelow ? "&lt; " + FigureNumber(*d.DeltaBelow) : "unknown";
}

// One row of the source table. An empty calibration file name shows as "none", not as an empty
// cell.
void Source(std::ostringstream& html, const char* label, const std::string& name, const SavedReport& r) {
  html << "<tr><th>" << label << "</th><td>" << HtmlEscaped(name) << "</td><td>" << HtmlEscaped(r.Context.Date)
       << "</td><td>" << HtmlEscaped(r.Context.PlaybackDevice) << "</td><td>" << HtmlEscaped(r.Context.RecordingDevice)
       << "</td><td>" << FigureNumber(r.Rate) << " Hz, " << HtmlEscaped(r.Format) << "</td><td>"
       << HtmlEscaped(r.Context.CalibrationFile.empty() ? "none" : r.Context.CalibrationFile) << "</td></tr>\n";
}

}  // namespace

std::string ComparisonHtml(const SavedReport& a, const SavedReport& b, const Comparison& c, const std::string& nameA,
                           const std::string& nameB) {
  std::ostringstream html;
  html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<title>Sound card reports compared</title>\n<style>\n"
       << "body{font-family:sans-serif;margin:2em;max-width:70em}table{border-collapse:collapse}"
       << "td,th{border:1px solid #bbb;padding:2px 8px;text-align:left}td.n{text-align:right}"
       << ".warning{color:#a00}" << PlotsStyle() << "\n</style>\n</head>\n<body>\n"
       << "<h1>Sound card reports compared: B minus A</h1>\n<table>\n"
       << "<tr><th></th><th>File</th><th>Date</th><th>Playback</th><th>Recording</th><th>Format</th>"
       << "<th>Calibration</th></tr>\n";
  Source(html, "A", nameA, a);
  Source(html, "B", nameB, b);
  html << "</table>\n";
  // Each warning is its own paragraph, styled red by the page's .warning rule.
  for (const std::string& w : c.Warnings) html << "<p class=\"warning\">" << HtmlEscaped(w) << "</p>\n";
  html << "<h2>Figures</h2>\n<table>\n<tr><th>Figure</th><th>Channel</th><th>A</th><th>B</th><th>B - A</th>"
       << "<th>Unit</th><th>Key</th></tr>\n";
  for (const FigureDelta& d : c.Figures) {
    html << "<tr><td>" << HtmlEscaped(d.Caption) << "</td><td>" << ChannelName(d.Of) << "</td><td class=\"n\">"
         << Reading(d.A) << "</td><td class=\"n\">" << Reading(d.B) << "</td><td class=\"n\">" << Difference(d)
         << "</td><td>" << HtmlEscaped(d.Unit) << "</td><td><code>" << HtmlEscaped(d.Key()) << "</code></td></tr>\n";
  }
  html << "</table>\n<h2>Plots</h2>\n<div class=\"plots\">\n";
  // The overlay carries B's record and the legend labels. Each plot is drawn from A's record with
  // B on top, so both share one image and one scale.
  const PlotOverlay overlay{b.Record, "A", "B"};
  for (const PlotSpec& plotSpec : ReportPlots()) {
    html << PlotImg(plotSpec.Title, PlotPngBase64(a.Record, plotSpec, &overlay));
  }
  html << "</div>\n";
  html << "</body>\n</html>\n";
  return html.str();
}

}  // namespace brevanto::report
