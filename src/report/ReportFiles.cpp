#include "report/ReportFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "report/ReportPlots.h"

namespace brevanto::report {

namespace {

// Text put into the page: device names and messages may hold any character.
std::string Escaped(const std::string& text) {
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

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::string PlotPng(const Report& r, const PlotSpec& plotSpec) {
  Canvas canvas(PlotWidth, PlotHeight);
  DrawReportPlot(canvas, r, plotSpec, MeasurePlotGraph(LightScheme));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  canvas.Image().save(&buffer, "PNG");
  return png.toBase64().toStdString();
}

void FigureRows(std::ostringstream& html, const Report& r) {
  html << "<table>\n<tr><th>Figure</th><th>Channel</th><th>Value</th><th>Unit</th><th>Grade</th><th>Key</th></tr>\n";
  for (const Figure& f : r.Figures) {
    html << "<tr><td>" << Escaped(f.Caption) << "</td><td>" << ChannelName(f.Of) << "</td><td class=\"n\">"
         << Number(f.Value) << "</td><td>" << Escaped(f.Unit) << "</td><td>" << GradeText(f.Rating) << "</td><td><code>"
         << f.Key() << "</code></td></tr>\n";
  }
  html << "</table>\n";
}

// A field not given is null, not an empty text, so a script tells the two apart.
nlohmann::ordered_json TextOrNull(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
}

// The traceability rows of the page's head table; only those given.
std::string TraceRows(const Traceability& t) {
  std::string rows;
  for (const auto& [caption, text] : {std::pair<const char*, const std::string&>{"Serial", t.Serial},
                                      {"Operator", t.Operator},
                                      {"Lot", t.Lot},
                                      {"Station", t.Station}}) {
    if (!text.empty()) rows += std::string("<tr><th>") + caption + "</th><td>" + Escaped(text) + "</td></tr>\n";
  }
  return rows;
}

}  // namespace

std::string ReportJson(const Report& r, const ReportContext& context) {
  nlohmann::ordered_json j;
  j["program"] = "Brevanto";
  j["version"] = BREVANTO_VERSION;
  j["date"] = context.Date;
  j["playback_device"] = context.PlaybackDevice;
  j["recording_device"] = context.RecordingDevice;
  j["serial"] = TextOrNull(context.Trace.Serial);
  j["operator"] = TextOrNull(context.Trace.Operator);
  j["lot"] = TextOrNull(context.Trace.Lot);
  j["station"] = TextOrNull(context.Trace.Station);
  if (r.Refusal) j["refusal"] = *r.Refusal;
  j["figures"] = nlohmann::ordered_json::array();
  for (const Figure& f : r.Figures) {
    j["figures"].push_back({{"key", f.Key()},
                            {"name", f.Name},
                            {"channel", ChannelName(f.Of)},
                            {"caption", f.Caption},
                            {"value", f.Value},
                            {"unit", f.Unit},
                            {"grade", GradeText(f.Rating)}});
  }
  j["warnings"] = nlohmann::ordered_json::array();
  for (const Warning& w : r.Warnings) j["warnings"].push_back({{"channel", ChannelName(w.Of)}, {"text", w.Text}});
  j["glitches"] = nlohmann::ordered_json::array();
  for (const Glitch& g : r.Glitches) j["glitches"].push_back({{"channel", ChannelName(g.Of)}, {"seconds", g.Seconds}});
  j["curves"] = nlohmann::ordered_json::array();
  for (const Curve& c : r.Curves) {
    nlohmann::ordered_json points = nlohmann::ordered_json::array();
    for (const CurvePoint& p : c.Points) points.push_back({p.Hz, p.Value});
    j["curves"].push_back({{"name", c.Name},
                           {"channel", ChannelName(c.Of)},
                           {"caption", c.Caption},
                           {"unit", c.Unit},
                           {"points", points}});
  }
  // Non-finite values are written as null; a device name that is not valid
  // UTF-8 gets replacement characters instead of failing the whole file.
  return j.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string ReportHtml(const Report& r, const ReportContext& context) {
  std::ostringstream html;
  html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<title>Sound card report</title>\n<style>\n"
       << "body{font-family:sans-serif;margin:2em;max-width:70em}table{border-collapse:collapse}"
       << "td,th{border:1px solid #bbb;padding:2px 8px;text-align:left}td.n{text-align:right}"
       << ".warning{color:#a00}img{margin:4px}\n</style>\n</head>\n<body>\n"
       << "<h1>Sound card report</h1>\n<table>\n<tr><th>Playback</th><td>" << Escaped(context.PlaybackDevice)
       << "</td></tr>\n<tr><th>Recording</th><td>" << Escaped(context.RecordingDevice) << "</td></tr>\n"
       << TraceRows(context.Trace) << "<tr><th>Date</th><td>" << Escaped(context.Date)
       << "</td></tr>\n<tr><th>Program</th><td>Brevanto " << BREVANTO_VERSION << "</td></tr>\n</table>\n";
  if (r.Refusal) html << "<p class=\"warning\">" << Escaped(*r.Refusal) << "</p>\n";
  for (const Warning& w : r.Warnings) html << "<p class=\"warning\">" << Escaped(w.Text) << "</p>\n";
  if (!r.Refusal) {
    html << "<h2>Figures</h2>\n";
    FigureRows(html, r);
    html << "<h2>Plots</h2>\n";
    for (const PlotSpec& plotSpec : ReportPlots()) {
      html << "<img alt=\"" << Escaped(plotSpec.Title) << "\" src=\"data:image/png;base64," << PlotPng(r, plotSpec)
           << "\">\n";
    }
  }
  html << "</body>\n</html>\n";
  return html.str();
}

std::string JsonPathBeside(const std::string& htmlPath) {
  return std::filesystem::path(htmlPath).replace_extension(".json").string();
}

std::string ReportDate() { return QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm").toStdString(); }

}  // namespace brevanto::report
