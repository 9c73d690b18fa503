#include "report/ReportJson.h"

#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace brevanto::report {

namespace {

// A field not given is null, not an empty text, so a script tells the two apart.
nlohmann::ordered_json TextOrNull(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
}

nlohmann::ordered_json StreamObject(const std::optional<StreamFigures>& s) {
  if (!s) return nullptr;
  return {{"buffer_frames", s->BufferFrames}, {"period_frames", s->PeriodFrames}, {"wait_ms", s->WaitMs}};
}

}  // namespace

nlohmann::ordered_json ReportJsonObject(const Report& r, const ReportContext& context) {
  nlohmann::ordered_json j;
  j["program"] = "Brevanto";
  j["version"] = BREVANTO_VERSION;
  j["date"] = context.Date;
  j["playback_device"] = context.PlaybackDevice;
  j["recording_device"] = context.RecordingDevice;
  j["rate"] = r.Measured.Rate;
  j["format"] = r.Measured.Name();
  if (context.VolumePercent) j["volume_percent"] = *context.VolumePercent;
  if (!context.CalibrationFile.empty()) j["calibration_file"] = context.CalibrationFile;
  if (context.FullScaleVolts) j["full_scale_volts"] = *context.FullScaleVolts;
  j["serial"] = TextOrNull(context.Trace.Serial);
  j["operator"] = TextOrNull(context.Trace.Operator);
  j["lot"] = TextOrNull(context.Trace.Lot);
  j["station"] = TextOrNull(context.Trace.Station);
  if (r.Refusal) j["refusal"] = *r.Refusal;
  // The playback stream's sizes, as a loop's latency is usually stated;
  // both streams' in full beside them. Null for devices without buffers.
  j["buffer_frames"] = r.PlaybackStream ? nlohmann::ordered_json(r.PlaybackStream->BufferFrames) : nullptr;
  j["period_frames"] = r.PlaybackStream ? nlohmann::ordered_json(r.PlaybackStream->PeriodFrames) : nullptr;
  j["streams"] = {{"playback", StreamObject(r.PlaybackStream)}, {"recording", StreamObject(r.RecordingStream)}};
  j["figures"] = nlohmann::ordered_json::array();
  for (const Figure& f : r.Figures) {
    nlohmann::ordered_json figure = {
        {"key", f.Key()},   {"name", f.Name}, {"channel", ChannelName(f.Of)}, {"caption", f.Caption},
        {"value", f.Value}, {"unit", f.Unit}, {"grade", GradeText(f.Rating)}};
    // Only on a figure that is no measurement, whose value is then null: a
    // reader that knows nothing of it still finds every figure by its key.
    if (!f.Invalid.empty()) {
      figure["value"] = nullptr;
      figure["invalid"] = f.Invalid;
    } else if (f.Below) {
      figure["value"] = nullptr;
      figure["below"] = *f.Below;
    } else if (f.Above) {
      figure["value"] = nullptr;
      figure["above"] = *f.Above;
    }
    j["figures"].push_back(std::move(figure));
  }
  j["warnings"] = nlohmann::ordered_json::array();
  for (const Warning& w : r.Warnings) {
    j["warnings"].push_back({{"code", WarningCode(w.Kind)},
                             {"channel", w.Of ? nlohmann::ordered_json(ChannelName(*w.Of)) : nlohmann::ordered_json()},
                             {"text", w.Text}});
  }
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
                           {"x_unit", c.XUnit},
                           {"points", points}});
  }
  return j;
}

std::string ReportJson(const Report& r, const ReportContext& context) {
  // Non-finite values are written as null; a device name that is not valid
  // UTF-8 gets replacement characters instead of failing the whole file.
  return ReportJsonObject(r, context).dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string JsonPathBeside(const std::string& htmlPath) {
  std::string beside = std::filesystem::path(htmlPath).replace_extension(".json").string();
  return beside == htmlPath ? htmlPath + ".json" : beside;
}

std::string ReportDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) ? text : "";
}

}  // namespace brevanto::report
