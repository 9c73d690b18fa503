#pragma once
// The report as JSON for scripts: the record, the devices, the date and the
// program's version. Made with the C++ library alone, so a test or a
// command that wants only JSON starts no Qt.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "report/ReportRecord.h"
#include "report/Traceability.h"

namespace brevanto::report {

struct ReportContext {
  std::string PlaybackDevice, RecordingDevice;
  std::string Date;  // as the user reads it, e.g. "2026-12-15 14:30"
  Traceability Trace{};
  // The measuring input's calibration file (its name; empty: none) and the
  // RMS volts of its full-scale sine, when the report was given them.
  std::string CalibrationFile{};
  std::optional<double> FullScaleVolts{};
  // The playback volume the stimulus went out at, 0..100 %, when known:
  // every level in the report scales with it.
  std::optional<double> VolumePercent{};
};

// The object, its keys in the order the file lists them.
nlohmann::ordered_json ReportJsonObject(const Report& r, const ReportContext& context);
// The JSON file: the object indented by one space, as the files saved so far
// are, ending with a newline.
std::string ReportJson(const Report& r, const ReportContext& context);

// "name.json" beside "name.html" (or beside any other name). A page saved
// under a ".json" name keeps its file: the JSON goes to "name.json.json"
// rather than over the page.
std::string JsonPathBeside(const std::string& htmlPath);

// The current local date and time, as ReportContext::Date takes it.
std::string ReportDate();

}  // namespace brevanto::report
