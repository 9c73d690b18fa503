/*
 * Turns stored runs into three forms of the same list: a table with aligned columns, a JSON array
 * and a CSV table in the locale's separators. The text form shows only the fixed KeyFigures, while
 * the CSV gives every figure key any run carries its own column and JSON keeps each run's figures
 * as an object. Small helpers format numbers, look up a figure by key, count width in characters
 * and guard cells a spreadsheet would evaluate.
 */
#include "store/HistoryFormat.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "files/CsvFields.h"
#include "store/StoreTime.h"

namespace brevanto::store {

namespace {

// Formats one number into a 32-byte buffer; "%.1f" gives 12.345 as "12.3".
std::string Printed(double v, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// A linear search where the first entry with the key wins; an absent key and a stored figure
// without a value both give nullopt.
std::optional<double> FigureOf(const HistoryRun& run, const std::string& key) {
  for (const auto& [k, v] : run.Figures) {
    if (k == key) return v;
  }
  return std::nullopt;
}

std::string Joined(const std::vector<std::string>& words, const char* between) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : between) + w;
  return text;
}

std::string PassText(const std::optional<bool>& pass) { return pass ? (*pass ? "pass" : "FAIL") : "-"; }

// Characters, not bytes, so that a name with an umlaut keeps its column.
size_t Width(const std::string& text) {
  size_t n = 0;
  // Counts every byte except UTF-8 continuation bytes (10xxxxxx), so "Müller" is 7 bytes but width
  // 6.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string OrDash(const std::string& text) { return text.empty() ? "-" : text; }

nlohmann::json TextOrNull(const std::string& text) { return text.empty() ? nlohmann::json() : nlohmann::json(text); }

// A serial or a name that a spreadsheet would run as a formula is kept text.
std::string SpreadsheetText(const std::string& text) {
  // Tab and carriage return are prefixed too, besides = + - @; "-3 dB" becomes "'-3 dB".
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    return "'" + text;
  }
  return text;
}

std::string CsvValue(const std::optional<double>& v, const FormatSettings& format) {
  if (!v) return "";
  // "%.6g" keeps six significant digits, then the first '.' becomes the locale's separator:
  // 1234567 prints as "1.23457e+06", with "," as "1,23457e+06". A missing value gives an empty
  // field.
  std::string text = Printed(*v, "%.6g");
  if (const size_t point = text.find('.'); point != std::string::npos) text.replace(point, 1, format.DecimalSeparator);
  return text;
}

}  // namespace

std::string HistoryText(const std::vector<HistoryRun>& runs) {
  if (runs.empty()) return "no runs\n";
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> header = {"time", "serial", "station", "pass"};
  header.insert(header.end(), std::begin(KeyFigures), std::end(KeyFigures));
  header.push_back("outside limits");
  rows.push_back(header);
  for (const HistoryRun& run : runs) {
    std::vector<std::string> row = {LocalTimeText(run.Time), OrDash(run.Trace.Serial), OrDash(run.Trace.Station),
                                    PassText(run.Pass)};
    for (const char* key : KeyFigures) {
      const std::optional<double> v = FigureOf(run, key);
      // A key figure the run lacks, or holds without a value, shows as "-".
      row.push_back(v ? Printed(*v, "%.1f") : "-");
    }
    row.push_back(Joined(run.Outside, ","));
    rows.push_back(row);
  }
  // One width per column: the widest cell, in characters, over header and runs.
  std::vector<size_t> widths(header.size(), 0);
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      std::string cell = row[c];
      // Every cell but the last is padded to its column's width, and cells are joined by two
      // spaces; a run with no keys outside limits would end in that separator, which the trim
      // below removes.
      if (c + 1 < row.size()) cell.append(widths[c] - Width(cell), ' ');
      line += (c == 0 ? "" : "  ") + cell;
    }
    text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  }
  return text;
}

nlohmann::json HistoryJson(const std::vector<HistoryRun>& runs) {
  nlohmann::json array = nlohmann::json::array();
  for (const HistoryRun& run : runs) {
    nlohmann::json figures = nlohmann::json::object();
    // A figure without a value becomes null; a key listed twice keeps the later value.
    for (const auto& [key, value] : run.Figures) figures[key] = value ? nlohmann::json(*value) : nlohmann::json();
    array.push_back({{"id", run.Id},
                     {"time", run.Time},
                     {"command", run.Command},
                     {"serial", TextOrNull(run.Trace.Serial)},
                     {"operator", TextOrNull(run.Trace.Operator)},
                     {"lot", TextOrNull(run.Trace.Lot)},
                     {"station", TextOrNull(run.Trace.Station)},
                     {"pass", run.Pass ? nlohmann::json(*run.Pass) : nlohmann::json()},
                     {"exit_status", run.ExitStatus},
                     {"figures", figures}});
  }
  return array;
}

std::string HistoryCsv(const std::vector<HistoryRun>& runs, const FormatSettings& format) {
  // Figure keys in the order they first appear over all runs, one column each; a run without a key
  // leaves that field empty.
  std::vector<std::string> keys;
  for (const HistoryRun& run : runs) {
    for (const auto& [key, value] : run.Figures) {
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
  }
  const auto line = [&format](const std::vector<std::string>& fields) {
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i) text += (i == 0 ? "" : format.ListSeparator) + fields[i];
    return text + CsvLineEnd;
  };
  // Free text first gets the apostrophe, then CsvTextField's treatment for the locale; the figure
  // keys in the header go the same way.
  const auto field = [&format](const std::string& text) { return CsvTextField(SpreadsheetText(text), format); };

  std::vector<std::string> header = {"time", "id",      "command", "serial",     "operator",
                                     "lot",  "station", "pass",    "exit_status"};
  for (const std::string& key : keys) header.push_back(field(key));
  std::string table = line(header);
  for (const HistoryRun& run : runs) {
    std::vector<std::string> fields = {run.Time,
                                       run.Id,
                                       run.Command,
                                       field(run.Trace.Serial),
                                       field(run.Trace.Operator),
                                       field(run.Trace.Lot),
                                       field(run.Trace.Station),
                                       run.Pass ? (*run.Pass ? "pass" : "fail") : "",
                                       std::to_string(run.ExitStatus)};
    for (const std::string& key : keys) fields.push_back(CsvValue(FigureOf(run, key), format));
    table += line(fields);
  }
  return table;
}

}  // namespace brevanto::store
