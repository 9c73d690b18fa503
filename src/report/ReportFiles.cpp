/*
 * Builds the report's single self-contained HTML page and writes the report's files. ReportHtml
 * streams a head table first: devices, format, volume, stream buffering, traceability,
 * calibration, full scale, date and program. The refusal and the warnings follow. Only when there
 * is no refusal does it add the figures table and every plot from ReportPlots, drawn to PNG and
 * embedded as base64. The escaping, style, image and PNG helpers are also exposed for other pages.
 * SaveReportFiles builds HTML, JSON and CSV only for the paths given, and reports every write
 * failure together in one FileError.
 */
#include "report/ReportFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <functional>
#include <sstream>

#include "files/OutputFile.h"
#include "report/FigureText.h"
#include "report/ReportCsv.h"
#include "report/ReportPlots.h"

namespace brevanto::report {

namespace {

// Rows follow the order of r.Figures. The caption, value text and unit are escaped; the channel
// name, grade text and key are written as they come. The key sits in a "key" cell that
// PlotsStyle's print rule hides.
void FigureRows(std::ostringstream& html, const Report& r) {
  // The head row in <thead>, which a printed page repeats on every sheet.
  html << "<table "
          "class=\"figures\">\n<thead><tr><th>Figure</th><th>Channel</th><th>Value</th><th>Unit</th><th>Grade</th>"
          "<th class=\"key\">Key</th></tr></thead>\n";
  for (const Figure& f : r.Figures) {
    html << "<tr><td>" << HtmlEscaped(f.Caption) << "</td><td>" << ChannelName(f.Of) << "</td><td class=\"n\">"
         << HtmlEscaped(PeopleNumber(f)) << "</td><td>" << HtmlEscaped(f.Unit) << "</td><td>" << GradeText(f.Rating)
         << "</td><td class=\"key\"><code>" << f.Key() << "</code></td></tr>\n";
  }
  html << "</table>\n";
}

// The traceability rows of the page's head table; only those given.
std::string TraceRows(const Traceability& t) {
  std::string rows;
  // The pairs hold references into t, and the captions come out in this fixed order. An empty
  // field gives no row, so a run without a lot number shows no Lot line.
  for (const auto& [caption, text] : {std::pair<const char*, const std::string&>{"Serial", t.Serial},
                                      {"Operator", t.Operator},
                                      {"Lot", t.Lot},
                                      {"Station", t.Station}}) {
    // The caption is a literal and goes in unescaped; only the user's text is escaped.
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
    // A stream with no figures (nullopt) adds no row; with both absent the function returns an
    // empty string.
    if (!s) continue;
    rows += std::string("<tr><th>") + caption + "</th><td>buffer " + std::to_string(s->BufferFrames) +
            " frames, period " + std::to_string(s->PeriodFrames) + " frames, mean wait " + FigureNumber(s->WaitMs, 4) +
            " ms</td></tr>\n";
  }
  return rows;
}

// The playback volume's row of the head table, when the run knew it.
std::string VolumeRow(const ReportContext& context) {
  // Returning an empty string lets ReportHtml chain this call into its << sequence
  // unconditionally.
  if (!context.VolumePercent) return "";
  return "<tr><th>Volume</th><td>" + FigureNumber(*context.VolumePercent, 4) + " %</td></tr>\n";
}

}  // namespace

// Only these four characters are replaced and every other byte is copied unchanged, so multibyte
// UTF-8 passes through whole. '"' is escaped because PlotImg puts the text inside a double-quoted
// alt attribute.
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

std::string PlotsStyle() {
  // Two plots a row on the screen and on paper, each at most its own size;
  // the printed page drops the scripts' keys, keeps rows and plots whole
  // and uses the sheet's width.
  return "img{max-width:100%;height:auto}.plots{display:grid;grid-template-columns:repeat(2,minmax(0,560px));"
         "gap:8px}.plots img{width:100%}"
         "@media print{body{margin:0;max-width:none;font-size:10pt}.key{display:none}"
         "tr,img{break-inside:avoid}h2{break-after:avoid}}";
}

// The width and height attributes fix the shown size at PlotWidth × PlotHeight, while
// PlotPngBase64 draws at twice that, so the browser scales the image down. pngBase64 is inserted
// verbatim after the data-URL prefix.
std::string PlotImg(const std::string& title, const std::string& pngBase64) {
  return "<img alt=\"" + HtmlEscaped(title) + "\" width=\"" + std::to_string(PlotWidth) + "\" height=\"" +
         std::to_string(PlotHeight) + "\" src=\"data:image/png;base64," + pngBase64 + "\">\n";
}

std::string PlotPngBase64(const Report& r, const PlotSpec& plotSpec, const PlotOverlay* overlay) {
  // Drawn at twice its size, shown at its own: sharp on paper and on a
  // HiDPI screen.
  Canvas canvas(PlotWidth, PlotHeight, 2);
  // The graph state comes from MeasurePlotGraph with LightScheme; overlay may be null, which draws
  // the report alone.
  DrawReportPlot(canvas, r, plotSpec, MeasurePlotGraph(LightScheme), overlay);
  QByteArray png;
  QBuffer buffer(&png);
  // The QBuffer writes straight into png, and save then encodes the canvas image into it as PNG.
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
       << ".warning{color:#a00}" << PlotsStyle() << "\n</style>\n</head>\n<body>\n"
       << "<h1>Sound card report</h1>\n<table>\n<tr><th>Playback</th><td>" << HtmlEscaped(context.PlaybackDevice)
       << "</td></tr>\n<tr><th>Recording</th><td>" << HtmlEscaped(context.RecordingDevice) << "</td></tr>\n"
       << "<tr><th>Format</th><td>" << HtmlEscaped(r.Measured.Text()) << "</td></tr>\n"
       << VolumeRow(context) << StreamRows(r) << TraceRows(context.Trace);
  if (!context.CalibrationFile.empty()) {
    html << "<tr><th>Calibration</th><td>" << HtmlEscaped(context.CalibrationFile) << "</td></tr>\n";
  }
  if (context.FullScaleVolts) {
    html << "<tr><th>Full scale</th><td>" << FigureNumber(*context.FullScaleVolts) << " V RMS</td></tr>\n";
  }
  html << "<tr><th>Date</th><td>" << HtmlEscaped(context.Date) << "</td></tr>\n<tr><th>Program</th><td>Brevanto "
       << BREVANTO_VERSION << "</td></tr>\n</table>\n";
  // A refused report still shows its head table, its refusal and all its warnings, but nothing
  // after them.
  if (r.Refusal) html << "<p class=\"warning\">" << HtmlEscaped(*r.Refusal) << "</p>\n";
  for (const Warning& w : r.Warnings) html << "<p class=\"warning\">" << HtmlEscaped(w.Text) << "</p>\n";
  if (!r.Refusal) {
    html << "<h2>Figures</h2>\n";
    FigureRows(html, r);
    html << "<h2>Plots</h2>\n<div class=\"plots\">\n";
    // Every plot is drawn and encoded in turn without an overlay; this is the step that needs Qt's
    // GUI application.
    for (const PlotSpec& plotSpec : ReportPlots()) html << PlotImg(plotSpec.Title, PlotPngBase64(r, plotSpec));
    html << "</div>\n";
  }
  html << "</body>\n</html>\n";
  return html.str();
}

void SaveReportFiles(const Report& r, const ReportContext& context, const ReportPaths& paths) {
  std::string failures;
  // Content is passed as a function so that a file not asked for is never built: with an empty
  // Html path, ReportHtml and its plot drawing never run.
  const auto save = [&](const std::string& path, const std::function<std::string()>& content) {
    if (path.empty()) return;
    try {
      WriteOutputFile(path, content());
    } catch (const std::exception& e) {
      // Messages are joined with "; ", so two failed writes give "first message; second message".
      failures += (failures.empty() ? "" : "; ") + std::string(e.what());
    }
  };
  save(paths.Html, [&] { return ReportHtml(r, context); });
  save(paths.Json, [&] { return ReportJson(r, context); });
  save(paths.Csv, [&] { return ReportCsv(r); });
  // The throw comes only after all three saves have been tried, so a failing HTML path does not
  // stop the JSON or CSV from being written.
  if (!failures.empty()) throw FileError(failures);
}

}  // namespace brevanto::report
