#include "report/ReportFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <functional>
#include <sstream>

#include "files/OutputFile.h"
#include "report/ReportCsv.h"
#include "report/ReportPlots.h"

namespace brevanto::report {

namespace {

void FigureRows(std::ostringstream& html, const Report& r) {
  html << "<table>\n<tr><th>Figure</th><th>Channel</th><th>Value</th><th>Unit</th><th>Grade</th><th>Key</th></tr>\n";
  for (const Figure& f : r.Figures) {
    html << "<tr><td>" << HtmlEscaped(f.Caption) << "</td><td>" << ChannelName(f.Of) << "</td><td class=\"n\">"
         << HtmlEscaped(f.ValueText()) << "</td><td>" << HtmlEscaped(f.Unit) << "</td><td>" << GradeText(f.Rating)
         << "</td><td><code>" << f.Key() << "</code></td></tr>\n";
  }
  html << "</table>\n";
}

// The traceability rows of the page's head table; only those given.
std::string TraceRows(const Traceability& t) {
  std::string rows;
  for (const auto& [caption, text] : {std::pair<const char*, const std::string&>{"Serial", t.Serial},
                                      {"Operator", t.Operator},
                                      {"Lot", t.Lot},
                                      {"Station", t.Station}}) {
    if (!text.empty()) rows += std::string("<tr><th>") + caption + "</th><td>" + HtmlEscaped(text) + "</td></tr>\n";
  }
  return rows;
}

// The streams' buffering rows of the head table, when the devices have it.
std::string StreamRows(const Report& r) {
  std::string rows;
  for (const auto& [caption, s] :
       {std::pair<const char*, const std::optional<StreamFigures>&>{"Playback stream", r.PlaybackStream},
        {"Recording stream", r.RecordingStream}}) {
    if (!s) continue;
    rows += std::string("<tr><th>") + caption + "</th><td>buffer " + std::to_string(s->BufferFrames) +
            " frames, period " + std::to_string(s->PeriodFrames) + " frames, mean wait " + FigureNumber(s->WaitMs, 4) +
            " ms</td></tr>\n";
  }
  return rows;
}

}  // namespace

std::string HtmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string PlotPngBase64(const Report& r, const PlotSpec& plotSpec, const PlotOverlay* overlay) {
  Canvas canvas(PlotWidth, PlotHeight);
  DrawReportPlot(canvas, r, plotSpec, MeasurePlotGraph(LightScheme), overlay);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  canvas.Image().save(&buffer, "PNG");
  return png.toBase64().toStdString();
}

std::string ReportHtml(const Report& r, const ReportContext& context) {
  std::ostringstream html;
  html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<title>Sound card report</title>\n<style>\n"
       << "body{font-family:sans-serif;margin:2em;max-width:70em}table{border-collapse:collapse}"
       << "td,th{border:1px solid #bbb;padding:2px 8px;text-align:left}td.n{text-align:right}"
       << ".warning{color:#a00}img{margin:4px}\n</style>\n</head>\n<body>\n"
       << "<h1>Sound card report</h1>\n<table>\n<tr><th>Playback</th><td>" << HtmlEscaped(context.PlaybackDevice)
       << "</td></tr>\n<tr><th>Recording</th><td>" << HtmlEscaped(context.RecordingDevice) << "</td></tr>\n"
       << "<tr><th>Format</th><td>" << HtmlEscaped(r.Measured.Text()) << "</td></tr>\n"
       << StreamRows(r) << TraceRows(context.Trace);
  if (!context.CalibrationFile.empty()) {
    html << "<tr><th>Calibration</th><td>" << HtmlEscaped(context.CalibrationFile) << "</td></tr>\n";
  }
  if (context.FullScaleVolts) {
    html << "<tr><th>Full scale</th><td>" << FigureNumber(*context.FullScaleVolts) << " V RMS</td></tr>\n";
  }
  html << "<tr><th>Date</th><td>" << HtmlEscaped(context.Date) << "</td></tr>\n<tr><th>Program</th><td>Brevanto "
       << BREVANTO_VERSION << "</td></tr>\n</table>\n";
  if (r.Refusal) html << "<p class=\"warning\">" << HtmlEscaped(*r.Refusal) << "</p>\n";
  for (const Warning& w : r.Warnings) html << "<p class=\"warning\">" << HtmlEscaped(w.Text) << "</p>\n";
  if (!r.Refusal) {
    html << "<h2>Figures</h2>\n";
    FigureRows(html, r);
    html << "<h2>Plots</h2>\n";
    for (const PlotSpec& plotSpec : ReportPlots()) {
      html << "<img alt=\"" << HtmlEscaped(plotSpec.Title) << "\" src=\"data:image/png;base64,"
           << PlotPngBase64(r, plotSpec) << "\">\n";
    }
  }
  html << "</body>\n</html>\n";
  return html.str();
}

void SaveReportFiles(const Report& r, const ReportContext& context, const ReportPaths& paths) {
  std::string failures;
  const auto save = [&](const std::string& path, const std::function<std::string()>& content) {
    if (path.empty()) return;
    try {
      WriteOutputFile(path, content());
    } catch (const std::exception& e) {
      failures += (failures.empty() ? "" : "; ") + std::string(e.what());
    }
  };
  save(paths.Html, [&] { return ReportHtml(r, context); });
  save(paths.Json, [&] { return ReportJson(r, context); });
  save(paths.Csv, [&] { return ReportCsv(r); });
  if (!failures.empty()) throw FileError(failures);
}

}  // namespace brevanto::report
